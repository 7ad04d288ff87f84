#!/usr/bin/env bash
# The add-destination window's network list next to avahi-browse -r, in paired
# rounds: bench_AddDestinationList once per side and round, a fresh process with a
# fresh private avahi-daemon each time; the side that goes first alternates. Prints
# each round (with the load average before it) and, per side, the median and range
# of the time to every row listed and to every row resolved, and the per-pair ratio
# of the resolved times (window / avahi-browse).
#
#   bench/add_destination_list.sh [BUILD_DIR] [SERVICES]     (default: build-bench 2000)
#
# ROUNDS (default 5, at least 5) paired rounds. Run as root (the daemon's
# namespaces), on a Release build with -DLOBPRESS_BENCH=ON; say which build
# BUILD_DIR holds.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build-bench}
services=${2:-2000}
bench="$build/bench/bench_AddDestinationList"
[ -x "$bench" ] || { echo "build bench_AddDestinationList in $build (-DLOBPRESS_BENCH=ON)" >&2; exit 2; }
rounds=${ROUNDS:-5}
[ "$rounds" -ge 5 ] || rounds=5
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d "${TMPDIR:-/tmp}/add-destination-list.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One round of one side: "<listed s> <resolved s>", or the bench's words on failure.
round() { # side
  local output
  if [ "$1" = window ]; then output=$("$bench" "$services" 2>/dev/null) || true
  else output=$("$bench" "$services" --avahi-browse 2>/dev/null) || true; fi
  printf '%s\n' "$output" >> "$work/$1.log"
  local listed resolved
  listed=$(printf '%s\n' "$output" | sed -n 's/^every row listed *after \([0-9.]*\) s.*/\1/p')
  resolved=$(printf '%s\n' "$output" | sed -n 's/^every row resolved *after \([0-9.]*\) s.*/\1/p')
  if [ -z "$listed" ] || [ -z "$resolved" ]; then
    echo "round $2, $1 did not complete:" >&2
    printf '%s\n' "$output" >&2
    exit 1
  fi
  echo "$listed $resolved"
}
stats() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.1f (%.1f-%.1f)", m, a[1], a[NR]}'; }
ratio() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%.2f (%.2f-%.2f)", m, a[1], a[NR]}'; }

echo "build: ${build_type:-unknown} ($build), $services services, $rounds paired rounds, s from the window's showing / avahi-browse's start"
for r in $(seq 1 "$rounds"); do
  sides=$([ $((r % 2)) -eq 1 ] && echo "window avahi-browse" || echo "avahi-browse window")
  for side in $sides; do
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    result=$(round "$side" "$r")
    read -r listed resolved <<< "$result"
    echo "$listed" >> "$work/$side.listed"; echo "$resolved" >> "$work/$side.resolved"
    printf 'round %d %-12s listed %6.1f s  resolved %6.1f s  (load %s)\n' "$r" "$side" "$listed" "$resolved" "$load"
  done
  paste -d' ' <(tail -1 "$work/window.resolved") <(tail -1 "$work/avahi-browse.resolved") |
    awk '{printf "%.4f\n", $1 / $2}' >> "$work/ratio"
done
for side in window avahi-browse; do
  printf '%-12s listed %s s   resolved %s s\n' "$side" "$(stats < "$work/$side.listed")" "$(stats < "$work/$side.resolved")"
done
echo "resolved, window / avahi-browse per pair: $(ratio < "$work/ratio")"
echo "load average now: $(cut -d' ' -f1-3 /proc/loadavg)"
