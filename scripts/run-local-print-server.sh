#!/usr/bin/env bash
# Runs the local print server (lighttpd + the job CGI, tests/servers/printserver) on
# 127.0.0.1 and writes a printer-list hand-off file naming it, so that Lobpress opened
# with that file sends its jobs there.
#
#   scripts/run-local-print-server.sh [--port 8631] [--spool DIR] [--printer NAME]
#                                     [--iot-type N] [--no-hand-off]
#                                     [--no-resource-service]
#                                     [-- PROGRAM [DOCUMENT...]]
#
# Beside it runs the server's resource service (the SOAP stand-in of
# tests/servers/soap, answering from its fixtures) on 127.0.0.1:8888, the port
# Lobpress always asks a server's resources on; when that port is taken (or with
# --no-resource-service) the script says so and runs without it, and Lobpress logs
# "### ResponseError: ... port 8888" each time its option window shows (the panes
# then offer their full choices).
#
# NAME is the printer as the server lists it, its product code in front (default
# 00001LobpressPrinter, the code of Lobpress and of the launcher's first product); the
# hand-off file names it as the printer dialogs keep it, without the code. The port
# defaults to LOBPRESS_SERVER_PORT, else 8631.
# Without PROGRAM the server runs until Ctrl-C. With it, PROGRAM is started with the
# hand-off file followed by the documents (e.g. build/Lobpress.app/Contents/MacOS/Lobpress
# report.pdf), or with --no-hand-off with the documents alone and no hand-off file
# written (the launcher, build/Lobgate.app/Contents/MacOS/Lobgate, writes its own);
# the server stops when PROGRAM and every program it started (the product the
# launcher hands the documents to) have ended. Either way the hand-off file this
# script wrote is removed when the server stops.
# Received jobs land in SPOOL/jobs/<session>/ (document, options.txt, printer.txt, state).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
port=${LOBPRESS_SERVER_PORT:-8631}
spool="${XDG_DATA_HOME:-$HOME/.local/share}/lobpress-print-server"
printer=00001LobpressPrinter
iot_type=0
hand_off=1
resource_service=1
# Lobpress asks every server's resources on this port (it is not configurable there).
resource_port=8888
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=${2:?}; shift 2 ;;
    --spool) spool=${2:?}; shift 2 ;;
    --printer) printer=${2:?}; shift 2 ;;
    --iot-type) iot_type=${2:?}; shift 2 ;;
    --no-hand-off) hand_off=0; shift ;;
    --) shift; break ;;
    --no-resource-service) resource_service=0; shift ;;
    -h|--help) sed -n '2,29p' "$0"; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
  esac
done
case "$printer$iot_type" in
  *$'\t'*|*$'\n'*) echo "printer name and device type must not hold TAB or line ends" >&2; exit 2 ;;
esac
[[ "$iot_type" =~ ^-?[0-9]+$ ]] || { echo "--iot-type takes a number" >&2; exit 2; }

mkdir -p "$spool"
printf '%s\n' "$printer" > "$spool/printers.txt"
# Job passwords are checked with the same key file Lobpress encrypts them with.
key_file=${LOBPRESS_ENCRYPTION_KEY_FILE:-${XDG_CONFIG_HOME:-$HOME/.config}/lobpress/encryption.key}
key_args=()
[ -f "$key_file" ] && key_args=(--key-file "$key_file")
"$root/tests/servers/printserver/start.sh" "$port" "$spool" "${key_args[@]}" >/dev/null
handoff=""
tmp=""
lock=""
soap_pid=""
stop() {
  "$root/tests/servers/printserver/stop.sh" "$spool"
  if [ -n "$soap_pid" ]; then
    kill "$soap_pid" 2>/dev/null || true
    wait "$soap_pid" 2>/dev/null || true
    soap_pid=""
  fi
  # Only the files this run wrote.
  rm -f -- ${handoff:+"$handoff"} ${tmp:+"$tmp"} ${lock:+"$lock"}
}
trap stop EXIT

echo "print server  http://127.0.0.1:$port/cgi-bin/lobpress.exe (printer \"$printer\")"

# Whether nothing listens on 127.0.0.1:PORT (so a server of ours may bind it).
port_free() {
  python3 -c 'import socket, sys
s = socket.socket()
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
except OSError:
    sys.exit(1)' "$1"
}
# Whether something accepts connections on 127.0.0.1:PORT.
port_answers() {
  python3 -c 'import socket, sys
try:
    socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=1).close()
except OSError:
    sys.exit(1)' "$1"
}
if [ "$resource_service" = 1 ]; then
  if port_free "$resource_port"; then
    python3 "$root/tests/servers/soap/soap_service.py" --port "$resource_port" \
      </dev/null >>"$spool/resource-service.log" 2>&1 &
    soap_pid=$!
    for _ in $(seq 50); do
      port_answers "$resource_port" && break
      kill -0 "$soap_pid" 2>/dev/null || break
      sleep 0.1
    done
    if port_answers "$resource_port"; then
      echo "resources     http://127.0.0.1:$resource_port (the SOAP stand-in of tests/servers/soap)"
    else
      echo "resources     the SOAP stand-in did not start (see $spool/resource-service.log)"
    fi
  else
    echo "resources     port $resource_port is taken: no resource service of ours (Lobpress logs"
    echo "              \"### ResponseError ... port 8888\" when it cannot reach one; its panes offer their full choices)"
  fi
fi
if [ "$hand_off" = 1 ]; then
  # The hand-off file Lobgate would write: the destination's text form, no line end.
  handoff_dir=${LOBPRESS_VAR_TMP:-/var/tmp}
  tmp=$(mktemp "$handoff_dir/.__VKTL_PRINTER_LIST__XXXXXX")
  name="$handoff_dir/__VKTL_PRINTER_LIST__$(date +%Y%m%d%H%M%S)$(( $(date +%N | sed 's/^0*//;s/^$/0/') / 100000000 ))"
  # A product code in front (five digits) is not part of the name the dialogs keep.
  logical=$printer
  [[ "$printer" =~ ^[0-9]{5}(.+)$ ]] && logical=${BASH_REMATCH[1]}
  printf '%s\t%s\t%s\t%s\t%s\t%s' "127.0.0.1:$port" http "$logical" "$iot_type" 0 "Local print server" > "$tmp"
  mv "$tmp" "$name"
  handoff=$name tmp=""
  echo "hand-off file $handoff"
fi
echo "jobs land in  $spool/jobs"

if [ $# -gt 0 ]; then
  program=$1; shift
  # PROGRAM and what it starts inherit a shared lock on the run's lock file; it is
  # released when the last of them has ended (the launcher quits once it has handed
  # the documents to its product, which prints them after).
  lock=$(mktemp "$spool/.run-lock.XXXXXX")
  exec {run_lock}>>"$lock"
  flock --shared "$run_lock"
  if [ "$hand_off" = 1 ]; then
    "$program" "$handoff" "$@" || true
  else
    "$program" "$@" || true
  fi
  exec {run_lock}>&-
  flock "$lock" true
  exit 0
fi
echo "Ctrl-C stops the server."
trap 'exit 0' INT TERM
while true; do sleep 3600 & wait $!; done
