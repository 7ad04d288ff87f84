#!/usr/bin/env bash
# Sets up a fresh machine and runs Lobpress against a local print server:
# installs the packages, builds the programs into build/ (no tests, no benchmarks:
# scripts/test.sh builds those), creates the job-password key when it is missing,
# starts the local print server on 127.0.0.1 and opens build/Lobpress.app with a
# printer-list hand-off file naming that server, followed by the documents. When
# Lobpress quits, the server stops and the hand-off file is removed.
#
#   scripts/run.sh [--port N] [DOCUMENT...]
#   scripts/run.sh --launcher [--port N] [DOCUMENT...]   the launcher Lobgate instead:
#       OK the documents' print order, add the local print server (127.0.0.1:N) in
#       its chooser, select it, OK (or drop documents then), Next;
#       the server stops when the product's Lobpress the launcher started has quit
#
# The server listens on port 8631 unless --port or LOBPRESS_SERVER_PORT names another.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build="$top/build"

launcher_run=0
port=${LOBPRESS_SERVER_PORT:-8631}
while [ $# -gt 0 ]; do
  case "$1" in
    --launcher) launcher_run=1; shift ;;
    --port) port=${2:?--port takes a port number}; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if ! [[ "$port" =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "the port must be a number from 1 to 65535: $port" >&2
  exit 2
fi

if [ "$launcher_run" = 1 ]; then
  "$here/setup.sh" --target Lobgate "$build" -DLOBPRESS_TESTS=OFF -DLOBPRESS_BENCH=OFF
  "$here/make-encryption-key.sh"
  export LOBPRESS_LOG_STDERR=${LOBPRESS_LOG_STDERR:-1}
  wrap=()
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: running Lobgate under Xvfb."
    wrap=(xvfb-run -a)
  fi
  docs=()
  for d in "$@"; do docs+=("$(realpath -- "$d")"); done
  if [ ${#docs[@]} -gt 0 ]; then
    echo "In Lobgate: OK the print order of the documents; \"Setting the destination\", Add,"
  else
    echo "In Lobgate: \"Setting the destination\", Add,"
  fi
  echo "  server address 127.0.0.1:$port, OK; select it, OK; drop documents if none were given; Next."
  # The server runs on until the product the launcher hands the documents to has ended.
  exec "${wrap[@]}" "$here/run-local-print-server.sh" --port "$port" --no-hand-off -- \
    "$build/Lobgate.app/Contents/MacOS/Lobgate" "${docs[@]}"
fi

"$here/setup.sh" --target Lobpress --target lobpress_bundle "$build" -DLOBPRESS_TESTS=OFF -DLOBPRESS_BENCH=OFF
"$here/make-encryption-key.sh"

app="$build/Lobpress.app/Contents/MacOS/Lobpress"
# Show the program's log lines in this terminal too.
export LOBPRESS_LOG_STDERR=${LOBPRESS_LOG_STDERR:-1}
launcher=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running Lobpress under Xvfb."
  launcher=(xvfb-run -a)
fi
docs=()
for d in "$@"; do docs+=("$(realpath -- "$d")"); done
exec "${launcher[@]}" "$here/run-local-print-server.sh" --port "$port" -- "$app" "${docs[@]}"
