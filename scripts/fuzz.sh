#!/usr/bin/env bash
# Runs the libFuzzer targets of tests/fuzz under AddressSanitizer and
# UndefinedBehaviorSanitizer (clang build with LOBPRESS_FUZZ=ON).
#
#   scripts/fuzz.sh TARGET SECONDS          one target, e.g. scripts/fuzz.sh plist 600
#   scripts/fuzz.sh --all SECONDS [JOBS]    every target, JOBS at a time (default 2)
#   scripts/fuzz.sh --list                  the target names
#
# The build lives in LOBPRESS_FUZZ_BUILD (default build-fuzz/). Each target keeps
# its growing corpus in <build>/fuzz/<target>/corpus and starts from its seeds
# (tests/fuzz/seeds/<target>/, the fixtures listed in tests/fuzz/seeds.txt) and
# the kept regression inputs (tests/fuzz/regressions/<target>/). An input that
# breaks a target is written to <build>/fuzz/<target>/crash-*; once the fault is
# mended, keep it in tests/fuzz/regressions/<target>/ so that ctest replays it.
# Exit status: 0 when no target found anything. LOBPRESS_FUZZ_NO_BUILD=1 skips
# the build step (for several runs side by side on one build).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
fuzzdir="$top/tests/fuzz"
build=${LOBPRESS_FUZZ_BUILD:-"$top/build-fuzz"}

targets() { (cd "$fuzzdir" && ls fuzz_*.cpp) | sed 's/^fuzz_\(.*\)\.cpp$/\1/'; }

usage() { sed -n '5,8p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

case "${1:-}" in
  --list) targets; exit 0 ;;
  --all) [ $# -ge 2 ] || usage; seconds=$2; jobs=${3:-2}; mapfile -t chosen < <(targets) ;;
  ""|-*) usage ;;
  *) [ $# -eq 2 ] || usage; seconds=$2; jobs=1; chosen=("$1")
     [ -f "$fuzzdir/fuzz_$1.cpp" ] || { echo "No fuzz target \"$1\"; targets: $(targets | tr '\n' ' ')" >&2; exit 2; } ;;
esac

# Configure once with clang; later runs only build what changed.
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DLOBPRESS_SANITIZE=ON -DLOBPRESS_FUZZ=ON -DLOBPRESS_BENCH=OFF >/dev/null
fi
[ "${LOBPRESS_FUZZ_NO_BUILD:-0}" = 1 ] || cmake --build "$build" -j "$(nproc)" --target "${chosen[@]/#/fuzz_}"

# The project's leak suppressions plus libcups's own (its PPD cache lives as long
# as the process); nothing of ours is suppressed.
supp="$build/fuzz/lsan.supp"
mkdir -p "$build/fuzz"
cat "$here/lsan.supp" "$fuzzdir/lsan-libcups.supp" >"$supp"
export ASAN_OPTIONS=${ASAN_OPTIONS:-"detect_leaks=1:abort_on_error=0"}
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-"print_stacktrace=1:halt_on_error=1"}
export QT_QPA_PLATFORM=offscreen

run_one() {
  local target=$1 work="$build/fuzz/$1"
  mkdir -p "$work/corpus" "$work/seeds"
  rm -f "$work/seeds"/*
  # Fixture seeds listed for the target, copied so that libFuzzer reads only them.
  { grep -E "^$target " "$fuzzdir/seeds.txt" || true; } | while read -r _ path; do
    if [ -d "$top/$path" ]; then find "$top/$path" -maxdepth 1 -type f -exec cp -t "$work/seeds" {} +
    else cp "$top/$path" "$work/seeds/"; fi
  done
  local dirs=("$work/corpus" "$work/seeds")
  [ -d "$fuzzdir/seeds/$target" ] && dirs+=("$fuzzdir/seeds/$target")
  local dict=()
  [ -f "$fuzzdir/dict/$target.dict" ] && dict=("-dict=$fuzzdir/dict/$target.dict")
  # The kept regression inputs run once first; they stay out of the corpus, where
  # their size (100 000 TABs, 3000 nested arrays) would set every input's limit.
  local kept=()
  [ -d "$fuzzdir/regressions/$target" ] && mapfile -t kept < <(find "$fuzzdir/regressions/$target" -type f ! -name '*.md')
  : >"$work/log"
  if [ "${#kept[@]}" -gt 0 ]; then
    "$build/tests/fuzz/fuzz_$target" -artifact_prefix="$work/" "${kept[@]}" >>"$work/log" 2>&1 || return 1
  fi
  "$build/tests/fuzz/fuzz_$target" "${dict[@]}" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
    -timeout=30 -rss_limit_mb="$(rss_limit "$target")" -print_final_stats=1 -artifact_prefix="$work/" "${dirs[@]}" >>"$work/log" 2>&1
}

# Longest input tried: PPDs and convert tables are long texts, the rest stay small.
# SOAP replies reach their bounds only when long (a text in thousands of pieces, a
# list item of thousands of children, hundreds of nesting levels): 400 KB.
max_len() {
  case "$1" in
    ppd) echo 8192 ;;
    convert_table) echo 49152 ;;
    soap) echo 409600 ;;
    *) echo 8192 ;;
  esac
}

# Resident memory a target may reach (MB). A reply holds a small multiple of its
# size at most: a SOAP input of 400 KB that takes more than the process's base and
# a few tens of MB is a fault, not a slow input.
rss_limit() {
  case "$1" in
    soap) echo 1024 ;;
    *) echo 2560 ;;
  esac
}

summary() {
  local target=$1 status=$2 log="$build/fuzz/$1/log"
  local runs="" cov=""
  if [ -f "$log" ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$({ grep -aoE 'cov: [0-9]+' "$log" || true; } | tail -1 | cut -d' ' -f2)
  fi
  if [ "$status" -eq 0 ]; then
    printf '%-22s %12s runs  cov %-6s ok\n' "$target" "${runs:-?}" "${cov:-?}"
  else
    printf '%-22s %12s runs  cov %-6s FOUND: %s (log %s)\n' "$target" "${runs:-?}" "${cov:-?}" \
      "$(ls "$build/fuzz/$target"/crash-* "$build/fuzz/$target"/leak-* "$build/fuzz/$target"/timeout-* \
         "$build/fuzz/$target"/oom-* 2>/dev/null | tr '\n' ' ')" "$log"
  fi
}

failed=0
declare -A pids=()
for target in "${chosen[@]}"; do
  while [ "${#pids[@]}" -ge "$jobs" ]; do
    wait -n || true
    for t in "${!pids[@]}"; do
      if ! kill -0 "${pids[$t]}" 2>/dev/null; then
        status=0; wait "${pids[$t]}" || status=$?
        summary "$t" "$status"; [ "$status" -eq 0 ] || failed=1
        unset "pids[$t]"
      fi
    done
  done
  run_one "$target" & pids[$target]=$!
done
for t in "${!pids[@]}"; do
  status=0; wait "${pids[$t]}" || status=$?
  summary "$t" "$status"; [ "$status" -eq 0 ] || failed=1
done
exit "$failed"
