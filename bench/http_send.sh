#!/usr/bin/env bash
# Sending speed and memory of the HTTP job task against the local print server,
# compared with curl posting the same LP_IMAGE bodies to the same server in the
# same run.
#
#   bench/http_send.sh [BUILD_DIR] [SIZES_MIB...]     (default: build, 100 1024)
#
# ROUNDS (default 5, at least 5) paired rounds per size; within a pair both sides
# send the same document, and the side that goes first alternates (curl first in
# even rounds). Each figure is reported as the median of the rounds with its range
# (lowest-highest); the ratio is taken per pair, then its median and range.
#
# For each size it sends a generated document with bench_http_send (under
# /usr/bin/time -v for the peak resident memory), checks that the server received
# it byte for byte, and posts the same segments with curl (LP_START, one LP_IMAGE
# per 20 MiB segment, LP_END; only the LP_IMAGE posts are timed). Our data phase
# runs from the end of LP_START to the start of LP_END and so holds the task's one
# 0.2 s step pause before the first segment; "without pause" takes that fixed timer
# out. A 0-byte job gives the program's base memory. Everything runs on 127.0.0.1
# and in a temporary folder. Say which build type BUILD_DIR holds when quoting.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(100 1024)
bench="$build/bench/bench_http_send"
[ -x "$bench" ] || { echo "missing $bench (build the bench_http_send target)" >&2; exit 2; }

segment=$((20 * 1024 * 1024))
work=$(mktemp -d "${TMPDIR:-/tmp}/http-send.XXXXXX")
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
spool="$work/spool"
cleanup() { "$root/tests/servers/printserver/stop.sh" "$spool" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
"$root/tests/servers/printserver/start.sh" "$port" "$spool" >/dev/null
url="http://127.0.0.1:$port/cgi-bin/lobpress.exe"
rounds=${ROUNDS:-5}
[ "$rounds" -ge 5 ] || rounds=5
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)

# The whole form percent-encoded as the command layer sends it ("=" and "&" too).
encode() { python3 -c 'import sys, urllib.parse; sys.stdout.write(urllib.parse.quote(sys.argv[1], safe="-._~"))' "$1"; }
post() { # body-file -> reply; -T streams the file (faster than --data-binary's copy)
  curl -sS --noproxy '*' --http1.0 -X POST \
    -H 'Content-Type: application/x-www-form-urlencoded' -H 'Pragma: No-cache' -H 'X-VKTL-Language: Japanese' \
    -T "$1" "$url"
}
now_ns() { date +%s%N; }

run_lobpress() { # document -> "bench line|max rss KiB"
  local out="$work/time.txt" line rss
  line=$(/usr/bin/time -v -o "$out" "$bench" "127.0.0.1:$port" "$1")
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$out")
  echo "$line|$rss"
}

last_document() {
  local session
  session=$(ls "$spool/jobs" | sort -n | tail -1)
  echo "$spool/jobs/$session/document"
}

run_curl() { # document size -> MiB/s of the LP_IMAGE posts
  local doc=$1 size=$2 reply session pos=0 n total_ns=0 t0 t1 body="$work/body"
  encode "X_PROTOCOL=140&X_COMMAND=LP_START&X_PRINTER=LobpressPrinter&X_CLIENT=MacOS_X/10.9.0&JJN=bench&JUN=bench" > "$body"
  reply=$(post "$body")
  session=$(printf '%s\n' "$reply" | sed -n 's/^Y_SESSION=\([0-9]*\).*/\1/p')
  [ -n "$session" ] || { echo "LP_START failed: $reply" >&2; return 1; }
  while :; do
    n=$(( size - pos < segment ? size - pos : segment ))
    encode "X_PROTOCOL=140&X_COMMAND=LP_IMAGE&X_SESSION=$session&X_FILEPOS=$pos&X_FILESIZE=$n&X_FILEDATA=" > "$body"
    [ "$n" -eq 0 ] || dd if="$doc" bs=4M iflag=skip_bytes,count_bytes skip="$pos" count="$n" status=none >> "$body"
    t0=$(now_ns); reply=$(post "$body"); t1=$(now_ns)
    case "$reply" in Y_RESULT=0*) ;; *) echo "LP_IMAGE failed: $reply" >&2; return 1 ;; esac
    total_ns=$(( total_ns + t1 - t0 ))
    pos=$(( pos + n ))
    [ "$n" -eq "$segment" ] || break
  done
  encode "X_PROTOCOL=140&X_COMMAND=LP_END&X_SESSION=$session" > "$body"
  post "$body" >/dev/null
  python3 -c "import sys; b, ns = int(sys.argv[1]), int(sys.argv[2]); print('%.1f' % (b / 1048576 / (ns / 1e9)))" "$size" "$total_ns"
}

: > "$work/empty.bin"
base=$(run_lobpress "$work/empty.bin")
base_rss=${base##*|}
echo "build type: ${build_type:-unknown}; $rounds paired rounds per size; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "base: ${base%%|*} max_rss_kib=$base_rss"
echo
echo "| document | Lobpress MiB/s | curl MiB/s | ratio | ratio without the 0.2 s pause | peak RSS above base MiB | whole job s |"
echo "|---|---|---|---|---|---|---|"
for mib in "${sizes[@]}"; do
  doc="$work/doc-$mib.bin"
  head -c $((mib * 1024 * 1024)) /dev/urandom > "$doc"
  size=$(stat -c %s "$doc")
  samples="$work/samples-$mib.txt"
  : > "$samples"
  for ((round = 0; round < rounds; round++)); do
    if ((round % 2 == 0)); then
      t=$(run_curl "$doc" "$size"); rm -rf "$spool/jobs"/*
      result=$(run_lobpress "$doc")
    else
      result=$(run_lobpress "$doc")
    fi
    line=${result%%|*}; r=${result##*|}
    cmp -s "$doc" "$(last_document)" || { echo "received document differs for $mib MiB" >&2; exit 1; }
    rm -rf "$spool/jobs"/*
    if ((round % 2 == 1)); then
      t=$(run_curl "$doc" "$size"); rm -rf "$spool/jobs"/*
    fi
    o=$(sed -n 's/.*data_mib_per_s=\([0-9.]*\).*/\1/p' <<<"$line")
    d=$(sed -n 's/.*data_seconds=\([0-9.]*\).*/\1/p' <<<"$line")
    j=$(sed -n 's/.*job_seconds=\([0-9.]*\).*/\1/p' <<<"$line")
    echo "  $mib MiB round $round ($([ $((round % 2)) = 0 ] && echo curl || echo ours) first): $line max_rss_kib=$r curl_mib_per_s=$t" >&2
    echo "$size $o $t $d $r $j" >> "$samples"
  done
  python3 - "$mib" "$base_rss" "$samples" <<'PY'
import statistics, sys
mib, base, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rows = [line.split() for line in open(path) if line.strip()]
ours = [float(r[1]) for r in rows]
theirs = [float(r[2]) for r in rows]
ratio = [o / t for o, t in zip(ours, theirs)]
# The data phase holds the task's one 0.2 s step pause before the first segment.
bare = [int(r[0]) / 1048576 / (float(r[3]) - 0.2) / float(r[2]) for r in rows]
above = [(int(r[4]) - base) / 1024 for r in rows]
job = [float(r[5]) for r in rows]
def cell(values, fmt):
    return ("%s (%s-%s)" % (fmt, fmt, fmt)) % (statistics.median(values), min(values), max(values))
print("| %s MiB | %s | %s | %s | %s | %s | %s |" % (mib, cell(ours, "%.1f"), cell(theirs, "%.1f"), cell(ratio, "%.2f"),
      cell(bare, "%.2f"), cell(above, "%.1f"), cell(job, "%.2f")))
PY
  rm -f "$doc"
done
