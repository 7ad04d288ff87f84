#!/usr/bin/env bash
# Sending speed and memory of the HTTP job task against the local print server,
# compared with curl posting the same LP_IMAGE bodies to the same server in the
# same run.
#
#   bench/http_send.sh [BUILD_DIR] [SIZES_MIB...]     (default: build, 100 1024)
#
# ROUNDS (default 2) runs of each side alternate (curl first); the best of each is
# reported, so that disk write-back of a previous run or a busy machine weigh less.
#
# For each size it sends a generated document with bench_http_send (under
# /usr/bin/time -v for the peak resident memory), checks that the server received
# it byte for byte, then posts the same segments with curl (LP_START, one LP_IMAGE
# per 20 MiB segment, LP_END; only the LP_IMAGE posts are timed). A 0-byte job gives
# the program's base memory. Everything runs on 127.0.0.1 and in a temporary folder.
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
echo "base: ${base%%|*} max_rss_kib=$base_rss"
echo
echo "| document | Lobpress MiB/s | curl MiB/s | ratio | peak RSS MiB | above base MiB | job s |"
echo "|---|---|---|---|---|---|---|"
for mib in "${sizes[@]}"; do
  doc="$work/doc-$mib.bin"
  head -c $((mib * 1024 * 1024)) /dev/urandom > "$doc"
  size=$(stat -c %s "$doc")
  ours=0; theirs=0; rss=0; job=0
  for ((round = 0; round < ${ROUNDS:-2}; round++)); do
    t=$(run_curl "$doc" "$size")
    rm -rf "$spool/jobs"/*
    result=$(run_lobpress "$doc")
    line=${result%%|*}; r=${result##*|}
    cmp -s "$doc" "$(last_document)" || { echo "received document differs for $mib MiB" >&2; exit 1; }
    rm -rf "$spool/jobs"/*
    o=$(sed -n 's/.*data_mib_per_s=\([0-9.]*\).*/\1/p' <<<"$line")
    j=$(sed -n 's/.*job_seconds=\([0-9.]*\).*/\1/p' <<<"$line")
    echo "  round $round: $line max_rss_kib=$r curl_mib_per_s=$t" >&2
    read -r ours theirs rss job < <(python3 -c "import sys; a = sys.argv[1:]; print(max(float(a[0]), float(a[1])), max(float(a[2]), float(a[3])), max(int(a[4]), int(a[5])), a[7] if float(a[1]) > float(a[0]) else a[6])" "$ours" "$o" "$theirs" "$t" "$rss" "$r" "$job" "$j")
  done
  python3 - "$mib" "$ours" "$theirs" "$rss" "$base_rss" "$job" <<'PY'
import sys
mib, ours, theirs, rss, base, job = sys.argv[1:]
ours, theirs, rss, base = float(ours), float(theirs), int(rss), int(base)
print("| %s MiB | %.1f | %.1f | %.2f | %.1f | %.1f | %s |" % (mib, ours, theirs, ours / theirs, rss / 1024, (rss - base) / 1024, job))
PY
  rm -f "$doc"
done
