#!/bin/sh
# The product's panes as the program keeps them: bench_PaneLoading's wall times
# (REPETITIONS repetitions in random interleaved order, each shown) and the
# instruction counts of one later drop and of one bare window build (callgrind,
# collecting only the measured step; the host, its first build and first restore,
# and the bare window's warm-up left out). The counts do not move with the load.
#
# usage: bench/pane_loading.sh [BUILD_DIR]   (default: build; a Release build)
set -eu
build=${1:-build}
bench="$build/bench/bench_PaneLoading"
repetitions=${REPETITIONS:-5}
[ -x "$bench" ] || { echo "build the bench first: cmake --build $build --target bench_PaneLoading" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is missing (Debian: valgrind)" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$bench" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
    --benchmark_display_aggregates_only=false
dir=$(mktemp -d /tmp/pane-loading-XXXXXX)
trap 'rm -rf "$dir"' EXIT
for step in later bare-step; do
    valgrind --tool=callgrind --toggle-collect='*measuredStep*' --callgrind-out-file="$dir/$step" \
        "$bench" --build-once "$step" >/dev/null 2>&1
    echo "instructions of one step ($step): $(sed -n 's/^totals: *//p' "$dir/$step")"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
