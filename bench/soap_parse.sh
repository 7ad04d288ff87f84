#!/bin/sh
# Parsing resource replies next to xmllint on the same bytes, in paired rounds
# (ours, then xmllint, alternating), reported as the median and range of the
# rounds. Goal: parse time at most 3x xmllint's own parse; peak memory for a
# hostile reply of empty elements no more than xmllint's.
#
#   time:   a 10,000-row reply; per round, the median of ITERATIONS parses in
#           bench_soap_parse against the median of ITERATIONS `xmllint --timing`.
#   memory: a reply of EMPTY_MB MB of empty elements; peak resident size of
#           `bench_soap_parse --read` against `xmllint --noout`, one run each.
#
# usage: bench/soap_parse.sh [BUILD_DIR]   (default: build; a Release build)
set -eu
build=${1:-build}
bench="$build/bench/bench_soap_parse"
rounds=${ROUNDS:-7}
iterations=${ITERATIONS:-5}
empty_mb=${EMPTY_MB:-60}
[ -x "$bench" ] || { echo "build the bench first: cmake --build $build --target bench_soap_parse" >&2; exit 1; }
command -v xmllint >/dev/null || { echo "xmllint is missing (Debian: libxml2-utils)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian: time)" >&2; exit 1; }

reply=$(mktemp /tmp/soap-reply-XXXXXX.xml)
hostile=$(mktemp /tmp/soap-hostile-XXXXXX.xml)
peak=$(mktemp /tmp/soap-peak-XXXXXX)
trap 'rm -f "$reply" "$hostile" "$peak"' EXIT
"$bench" --write "$reply" --iterations 1 >/dev/null
"$bench" --write "$hostile" --empty-mb "$empty_mb"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
summary() { sort -n | awk '{a[NR]=$1} END {printf "median %s range %s-%s (%d rounds)", a[int((NR+1)/2)], a[1], a[NR], NR}'; }

ratios=""
for r in $(seq "$rounds"); do
    ours=$("$bench" --read "$reply" --iterations "$iterations" | awk '/parse_to_rows_ms/ {print $3}')
    lint=$(for i in $(seq "$iterations"); do
        xmllint --noout --timing "$reply" 2>&1 | awk '/^Parsing took/ {print $3}'
    done | median)
    ratio=$(awk -v o="$ours" -v l="$lint" 'BEGIN {printf "%.2f", o / l}')
    echo "round $r: ours ${ours} ms, xmllint ${lint} ms, ratio $ratio"
    ratios="$ratios $ratio"
done
echo "time ratio to xmllint parse: $(echo $ratios | tr ' ' '\n' | summary) (goal <= 3)"

ours_kb=""; lint_kb=""
for r in $(seq "$rounds"); do
    /usr/bin/time -f %M -o "$peak" "$bench" --read "$hostile" --iterations 1 >/dev/null
    o=$(tail -1 "$peak")
    /usr/bin/time -f %M -o "$peak" xmllint --noout "$hostile" >/dev/null 2>&1 || true
    l=$(tail -1 "$peak")
    echo "round $r: peak ours ${o} KiB, xmllint ${l} KiB"
    ours_kb="$ours_kb $o"; lint_kb="$lint_kb $l"
done
size_kb=$(( $(stat -c %s "$hostile") / 1024 ))
echo "hostile reply ${size_kb} KiB; peak ours $(echo $ours_kb | tr ' ' '\n' | summary) KiB;" \
     "xmllint $(echo $lint_kb | tr ' ' '\n' | summary) KiB"
