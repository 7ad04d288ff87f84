#!/usr/bin/env bash
# Sets up a fresh machine and runs every check and test: installs the packages,
# checks the layering (scripts/check-layers.py against docs/layers.txt) and the
# layout of the C++ files (scripts/check-format.sh), builds the programs and tests
# with AddressSanitizer, UndefinedBehaviorSanitizer and warnings as errors (no
# benchmarks), then runs ctest inside a private D-Bus session with an unlocked
# Secret Service (gnome-keyring). The test programs start their own servers
# (lighttpd, tinyproxy, the resource-service stand-in) on free loopback ports.
#
#   scripts/test.sh [CTEST ARGUMENTS...]      e.g. scripts/test.sh -R options
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${LOBPRESS_TEST_BUILD:-"$top/build-tests"}
# 1: the C++ layout is checked (0 skips it, e.g. while a change is under way).
check_format=${LOBPRESS_CHECK_FORMAT:-1}

"$here/setup.sh" --packages-only
"$here/check-layers.py"
if [ "$check_format" = 1 ]; then
  "$here/check-format.sh"
fi
"$here/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DLOBPRESS_SANITIZE=ON -DLOBPRESS_WERROR=ON \
  -DLOBPRESS_TESTS=ON -DLOBPRESS_BENCH=OFF

export ASAN_OPTIONS=${ASAN_OPTIONS:-"detect_leaks=1:abort_on_error=0"}
export LSAN_OPTIONS=${LSAN_OPTIONS:-"suppressions=$here/lsan.supp:print_suppressions=0"}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-"print_stacktrace=1:halt_on_error=1"}
export QT_QPA_PLATFORM=offscreen
"$here/with-session-bus.sh" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"

# A short run of every fuzz target (clang, same sanitizers), as many at once as
# there are cores; longer runs by hand with scripts/fuzz.sh TARGET SECONDS.
LOBPRESS_FUZZ_BUILD=${LOBPRESS_FUZZ_BUILD:-"$top/build-tests-fuzz"} \
  "$here/fuzz.sh" --all "${LOBPRESS_FUZZ_SECONDS:-20}" "$(nproc)"
