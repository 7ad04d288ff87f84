#!/usr/bin/env bash
# Sets up a fresh machine and runs every test: installs the packages, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer, then runs ctest inside a private
# D-Bus session with an unlocked Secret Service (gnome-keyring). The test programs
# start their own servers (lighttpd, tinyproxy, the resource-service stand-in) on
# loopback ports.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${LOBPRESS_TEST_BUILD:-"$top/build-tests"}

"$here/setup.sh" "$build" -DLOBPRESS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug

export ASAN_OPTIONS=${ASAN_OPTIONS:-"detect_leaks=1:abort_on_error=0"}
export LSAN_OPTIONS=${LSAN_OPTIONS:-"suppressions=$here/lsan.supp:print_suppressions=0"}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-"print_stacktrace=1:halt_on_error=1"}
export QT_QPA_PLATFORM=offscreen
"$here/with-session-bus.sh" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
