#!/usr/bin/env bash
# Stops what start.sh recorded in DIR/pids (those processes only): the daemon
# first, then its bus.
set -uo pipefail
dir=${1:?usage: stop.sh DIR}
pids_file="$dir/pids"
[ -f "$pids_file" ] || exit 0
# Polls of 0.1 s a process may take to end before it is killed.
stop_polls=50
# A process that has ended but not yet been reaped counts as gone.
alive() { kill -0 "$1" 2>/dev/null && ! grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }
stop_one() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 1 "$stop_polls"); do alive "$1" || return 0; sleep 0.1; done
  kill -9 "$1" 2>/dev/null
}
for name in avahi-daemon dbus-daemon; do
  for pid in $(awk -v n="$name" '$1 == n {print $2}' "$pids_file"); do stop_one "$pid"; done
done
: > "$pids_file"
