#!/bin/sh
# Reading resource replies next to libxml2 alone on the same bytes.
#
#   warm, in one process: bench_soap_parse's paired rounds (ours, libxml2's reader
#       walk and a SAX walk in turns; each the median of ITERATIONS reads) for a
#       10,000-row reply and a 200,000-row one. Goals: within 1.2 times the reader
#       walk (10,000 rows), under 2 times (200,000 rows).
#   fresh processes: for the 200,000-row reply (about 58 MB) and two hostile replies
#       of HOSTILE_MB MB (empty elements; <a>x</a> items), ROUNDS paired rounds of
#       one read each: ours against the reader walk, then `xmllint --stream`,
#       wall time and peak resident size (/usr/bin/time). Goal: peak memory within
#       3 times the reply's size.
#   hostile shapes: each of bench_soap_parse's shapes of about SHAPE_MB MB (entity
#       runs, CR LF runs, non-ASCII and ASCII text, many children of one item,
#       namespace declarations and alternation, many attributes, deep nesting, a
#       trailing NUL) beside a legitimate reply of the same size: ROUNDS paired
#       rounds of one read each, ours against the reader walk and xmllint --stream,
#       peak resident size and wall time.
#
# usage: bench/soap_parse.sh [BUILD_DIR]   (default: build; a Release build)
set -eu
build=${1:-build}
bench="$build/bench/bench_soap_parse"
rounds=${ROUNDS:-5}
iterations=${ITERATIONS:-5}
hostile_mb=${HOSTILE_MB:-60}
shape_mb=${SHAPE_MB:-16}
shapes=${SHAPES:-"legitimate entities crlf nonascii ascii children declarations alternation attributes nesting nul"}
[ -x "$bench" ] || { echo "build the bench first: cmake --build $build --target bench_soap_parse" >&2; exit 1; }
command -v xmllint >/dev/null || { echo "xmllint is missing (Debian: libxml2-utils)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (Debian: time)" >&2; exit 1; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== warm, 10,000 rows"
"$bench" --rows 10000 --rounds "$rounds" --iterations "$iterations"
echo "== warm, 200,000 rows"
"$bench" --rows 200000 --rounds "$rounds" --iterations 1

dir=$(mktemp -d /tmp/soap-replies-XXXXXX)
trap 'rm -rf "$dir"' EXIT
"$bench" --write "$dir/rows.xml" --rows 200000
"$bench" --write "$dir/empty.xml" --empty-mb "$hostile_mb"
"$bench" --write "$dir/text.xml" --text-mb "$hostile_mb"
printf '<a/>' >"$dir/tiny.xml"

summary() { sort -n | awk '{a[NR]=$1} END {printf "median %s range %s-%s", a[int((NR+1)/2)], a[1], a[NR]}'; }
# one run: prints "seconds KiB"
run() { /usr/bin/time -f '%e %M' -o "$dir/t" "$@" >/dev/null 2>&1 || true; tail -1 "$dir/t"; }

echo "== fresh processes; base (a 4-byte reply): $(run "$bench" --read "$dir/tiny.xml" | cut -d' ' -f2) KiB"
for shape in $shapes; do
    "$bench" --write "$dir/$shape.xml" --shape "$shape" --mb "$shape_mb"
done
for name in rows empty text $shapes; do
    file="$dir/$name.xml"
    kib=$(( $(stat -c %s "$file") / 1024 ))
    : >"$dir/ours"; : >"$dir/reader"; : >"$dir/lint"; : >"$dir/ratio"
    for r in $(seq "$rounds"); do
        if [ $((r % 2)) -eq 1 ]; then
            o=$(run "$bench" --read "$file"); w=$(run "$bench" --read "$file" --walk reader)
        else
            w=$(run "$bench" --read "$file" --walk reader); o=$(run "$bench" --read "$file")
        fi
        l=$(run xmllint --stream --noout "$file")
        echo "$o" >>"$dir/ours"; echo "$w" >>"$dir/reader"; echo "$l" >>"$dir/lint"
        awk -v o="${o% *}" -v w="${w% *}" 'BEGIN {printf "%.2f\n", o / w}' >>"$dir/ratio"
    done
    echo "$name ($kib KiB):"
    echo "  time s:   ours $(cut -d' ' -f1 "$dir/ours" | summary); reader walk $(cut -d' ' -f1 "$dir/reader" | summary);" \
         "xmllint --stream $(cut -d' ' -f1 "$dir/lint" | summary); ours / reader walk $(summary <"$dir/ratio")"
    echo "  peak KiB: ours $(cut -d' ' -f2 "$dir/ours" | summary); reader walk $(cut -d' ' -f2 "$dir/reader" | summary);" \
         "xmllint --stream $(cut -d' ' -f2 "$dir/lint" | summary)"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
