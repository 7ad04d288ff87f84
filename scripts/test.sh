#!/usr/bin/env bash
# Sets up a fresh machine and runs every check and test: installs the packages,
# checks the layering (scripts/check-layers.py against docs/layers.txt) and the
# layout of the C++ files (scripts/check-format.sh), builds the programs and tests
# with AddressSanitizer, UndefinedBehaviorSanitizer and warnings as errors (no
# benchmarks), then runs ctest inside a private D-Bus session with an unlocked
# Secret Service (gnome-keyring), and last a short run of every fuzz target. The
# test programs start their own servers (lighttpd, tinyproxy, the resource-service
# stand-in) on free loopback ports.
#
#   scripts/test.sh [CTEST ARGUMENTS...]          everything, e.g. scripts/test.sh -L options
#   scripts/test.sh --no-fuzz [CTEST ARGUMENTS...] the same without the fuzz stage
#   scripts/test.sh --only PATTERN [CTEST ARGUMENTS...]
#       builds only the test programs tests/<area>/test_<unit>.cpp whose unit matches
#       PATTERN (grep -E) and runs the tests whose names match it (ctest -R PATTERN),
#       without the fuzz stage: e.g. scripts/test.sh --only CredentialStore
#
# LOBPRESS_FUZZ_SECONDS sets each fuzz target's run (default 20; 0 skips the stage,
# since libFuzzer would read 0 as no limit). LOBPRESS_CHECK_FORMAT=0 skips the
# layout check, e.g. while a change is under way.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=${LOBPRESS_TEST_BUILD:-"$top/build-tests"}
check_format=${LOBPRESS_CHECK_FORMAT:-1}
fuzz_seconds=${LOBPRESS_FUZZ_SECONDS:-20}
only=""
case "${1:-}" in
  --no-fuzz) fuzz_seconds=0; shift ;;
  --only)
    only=${2:?--only takes a pattern of test names}
    fuzz_seconds=0
    shift 2 ;;
esac

"$here/setup.sh" --packages-only
"$here/check-layers.py"
if [ "$check_format" = 1 ]; then
  "$here/check-format.sh"
fi
config=(-DCMAKE_BUILD_TYPE=Debug -DLOBPRESS_SANITIZE=ON -DLOBPRESS_WERROR=ON -DLOBPRESS_TESTS=ON -DLOBPRESS_BENCH=OFF)
ctest_args=("$@")
if [ -n "$only" ]; then
  mapfile -t units < <(cd "$top/tests" && ls -- */test_*.cpp | sed 's|.*/test_\(.*\)\.cpp$|\1|' | grep -E -- "$only" || true)
  [ "${#units[@]}" -gt 0 ] || { echo "test.sh: no test program tests/<area>/test_<unit>.cpp has a unit matching \"$only\"" >&2; exit 2; }
  targets=()
  for unit in "${units[@]}"; do targets+=(--target "test_$unit"); done
  "$here/setup.sh" "${targets[@]}" "$build" "${config[@]}"
  ctest_args=(-R "$only" "$@")
else
  "$here/setup.sh" "$build" "${config[@]}"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-"detect_leaks=1:abort_on_error=0"}
export LSAN_OPTIONS=${LSAN_OPTIONS:-"suppressions=$here/lsan.supp:print_suppressions=0"}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-"print_stacktrace=1:halt_on_error=1"}
export QT_QPA_PLATFORM=offscreen
"$here/with-session-bus.sh" ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "${ctest_args[@]}"

# A short run of every fuzz target (clang, same sanitizers, in scripts/fuzz.sh's one
# build folder), as many at once as there are cores; longer runs by hand with
# scripts/fuzz.sh TARGET SECONDS.
if [ "$fuzz_seconds" != 0 ]; then
  "$here/fuzz.sh" --all "$fuzz_seconds" "$(nproc)"
fi
