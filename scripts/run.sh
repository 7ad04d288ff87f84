#!/usr/bin/env bash
# Sets up a fresh machine and runs Lobpress against a local print server:
# installs the packages, builds the programs into build/ (no tests, no benchmarks:
# scripts/test.sh builds those), creates the job-password key when it is missing,
# starts the local print server on 127.0.0.1 and opens build/Lobpress.app with a
# printer-list hand-off file naming that server, followed by the documents. When
# Lobpress quits, the server stops and the hand-off file is removed.
#
#   scripts/run.sh [DOCUMENT...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build="$top/build"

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
