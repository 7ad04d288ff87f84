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
#       PATTERN (grep -E) and runs every test of those programs (their names are
#       <area>.<unit>.<suite>.<case>), without the fuzz stage: e.g.
#       scripts/test.sh --only CredentialStore
#   scripts/test.sh --only PATTERN --list [CTEST ARGUMENTS...]
#       no setup, checks or build: lists the tests --only PATTERN would run in the
#       build folder as it stands (ctest -N)
# --no-fuzz and --only may come in either order. A run that selects no test at all
# fails (ctest --no-tests=error), so a pattern that names nothing is never a pass.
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
list=0
while [ $# -gt 0 ]; do
  case "$1" in
    --no-fuzz) fuzz_seconds=0; shift ;;
    --only)
      only=${2:?--only takes a pattern of test program units}
      fuzz_seconds=0
      shift 2 ;;
    --list) list=1; shift ;;
    *) break ;;
  esac
done
[ "$list" = 0 ] || [ -n "$only" ] || { echo "test.sh: --list goes with --only PATTERN" >&2; exit 2; }

# --only: the units whose test_<unit>.cpp matches, and the ctest pattern that selects
# exactly their programs' tests (not a suite or case elsewhere that happens to match).
units=()
if [ -n "$only" ]; then
  mapfile -t units < <(cd "$top/tests" && ls -- */test_*.cpp | sed 's|.*/test_\(.*\)\.cpp$|\1|' | grep -E -- "$only" | sort -u || true)
  [ "${#units[@]}" -gt 0 ] || { echo "test.sh: no test program tests/<area>/test_<unit>.cpp has a unit matching \"$only\"" >&2; exit 2; }
  selection=$(IFS='|'; echo "^[^.]+\\.(${units[*]})\\.")
fi
if [ "$list" = 1 ]; then
  # ctest -N does not heed --no-tests=error: an empty list fails here.
  listing=$(ctest --test-dir "$build" -N -R "$selection" "$@")
  echo "$listing"
  if grep -q '^Total Tests: 0$' <<<"$listing"; then
    echo "test.sh: no test in $build matches the selection of \"$only\"" >&2
    exit 1
  fi
  exit 0
fi

"$here/setup.sh" --packages-only
"$here/check-layers.py"
if [ "$check_format" = 1 ]; then
  "$here/check-format.sh"
fi
config=(-DCMAKE_BUILD_TYPE=Debug -DLOBPRESS_SANITIZE=ON -DLOBPRESS_WERROR=ON -DLOBPRESS_TESTS=ON -DLOBPRESS_BENCH=OFF)
ctest_args=(--no-tests=error "$@")
if [ -n "$only" ]; then
  targets=()
  for unit in "${units[@]}"; do targets+=(--target "test_$unit"); done
  "$here/setup.sh" "${targets[@]}" "$build" "${config[@]}"
  ctest_args=(--no-tests=error -R "$selection" "$@")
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
