#!/usr/bin/env bash
# Sets up a fresh machine and runs Lobpress against a local print server:
# installs the packages, builds the programs into build/ (no tests, no benchmarks:
# scripts/test.sh builds those), creates the job-password key when it is missing,
# starts the local print server on 127.0.0.1 and opens build/Lobpress.app with a
# printer-list hand-off file naming that server, followed by the documents. When
# Lobpress quits, the server stops and the hand-off file is removed.
#
#   scripts/run.sh [DOCUMENT...]
#   scripts/run.sh --launcher [DOCUMENT...]   the launcher Lobgate instead: add the
#       local print server (127.0.0.1:8631) in its chooser, drop documents, Next
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build="$top/build"

if [ "${1:-}" = "--launcher" ]; then
  shift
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
  # The server's printer carries the first product's code, as the launcher expects.
  "$here/run-local-print-server.sh" --printer 00001LobpressPrinter &
  server=$!
  trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT
  "${wrap[@]}" "$build/Lobgate.app/Contents/MacOS/Lobgate" "${docs[@]}" || true
  exit 0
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
exec "${launcher[@]}" "$here/run-local-print-server.sh" -- "$app" "${docs[@]}"
