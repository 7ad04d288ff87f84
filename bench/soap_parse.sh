#!/bin/sh
# Times parsing a 10,000-row resource reply into rows (bench_soap_parse) next to
# `xmllint --noout` on the same reply, in the same run. Goal: at most 3x xmllint.
#
# usage: bench/soap_parse.sh [BUILD_DIR]   (default: build)
set -eu
build=${1:-build}
bench="$build/bench/bench_soap_parse"
iterations=${ITERATIONS:-20}
[ -x "$bench" ] || { echo "build the bench first: cmake --build $build --target bench_soap_parse" >&2; exit 1; }
command -v xmllint >/dev/null || { echo "xmllint is missing (Debian: libxml2-utils)" >&2; exit 1; }

reply=$(mktemp /tmp/soap-reply-XXXXXX.xml)
trap 'rm -f "$reply"' EXIT

ours=$("$bench" --write "$reply" --iterations "$iterations")
echo "$ours"
ours_ms=$(echo "$ours" | awk '/parse_to_rows_ms/ {print $3}')

# xmllint's own parse time (--timing), median of the same number of runs; and the
# whole command (process start included) for reference.
lint_ms=$(for i in $(seq "$iterations"); do
    xmllint --noout --timing "$reply" 2>&1 | awk '/^Parsing took/ {print $3}'
done | sort -n | awk '{a[NR]=$1} END {print a[int(NR/2)+1]}')
start=$(date +%s%N)
for i in $(seq "$iterations"); do xmllint --noout "$reply"; done
end=$(date +%s%N)
lint_cmd_ms=$(awk -v s="$start" -v e="$end" -v n="$iterations" 'BEGIN {printf "%.2f", (e - s) / 1e6 / n}')

echo "xmllint_parse_ms median $lint_ms (whole command $lint_cmd_ms)"
awk -v o="$ours_ms" -v l="$lint_ms" -v c="$lint_cmd_ms" 'BEGIN {
    printf "ratio to xmllint parse %.2f, to xmllint command %.2f (goal <= 3)\n", o / l, o / c }'
