#!/usr/bin/env bash
# Stops the servers that start.sh recorded in SPOOLDIR/run/pids (those pids only).
set -uo pipefail
spool=${1:?usage: stop.sh SPOOLDIR}
pids_file="$spool/run/pids"
[ -f "$pids_file" ] || exit 0
pids=$(awk '{print $2}' "$pids_file")
# A server that has ended but not yet been reaped (we are not its parent) counts as gone.
alive() { kill -0 "$1" 2>/dev/null && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }
for pid in $pids; do kill "$pid" 2>/dev/null || true; done
for _ in $(seq 1 50); do
  alive=0
  for pid in $pids; do alive "$pid" && alive=1; done
  [ "$alive" = 0 ] && break
  sleep 0.1
done
for pid in $pids; do alive "$pid" && kill -9 "$pid" 2>/dev/null; done
: > "$pids_file"
