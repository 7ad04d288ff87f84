#!/usr/bin/env bash
# A droplet's drop to its jobs at the local print server: from starting the
# droplet's program with two documents to both jobs ended at the server, with
# Lobpress already running and with Lobpress not running (the droplet starts it).
# The reference in the same run is the bare hand-over: the same "drop files"
# arguments sent with gdbus (after starting Lobpress by hand and waiting for its
# bus name, when it is not running).
#
#   scripts/with-session-bus.sh bench/droplet_drop.sh [BUILD_DIR]     (default: build)
#
# CASES (default "running not-running") picks the cases; ROUNDS (default 5, at
# least 5) paired rounds per case; the side that goes first
# alternates. Each figure is the median of the rounds with its range. The droplet is
# written by the built Lobforge (from a copy whose Resources hold the hand-off
# files); Lobpress is a linked copy of the built bundle under an identifier of its
# own. Everything runs on 127.0.0.1 in a temporary folder on the root volume (the
# droplet names Lobpress by its classic path). Say which build type BUILD_DIR holds.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${1:-$root/build}
bundle="$build/Lobpress.app"
[ -x "$bundle/Contents/Resources/Lobforge.app/Contents/MacOS/Lobforge" ] || { echo "build the Lobforge and droplet targets in $build" >&2; exit 2; }
command -v gdbus >/dev/null || { echo "gdbus is needed" >&2; exit 2; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "run inside scripts/with-session-bus.sh" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/droplet-drop.XXXXXX")
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
spool="$work/spool"
identifier="com.orvanel.bench.Lobpress$$"
object="/${identifier//./\/}"
cleanup() {
  gdbus call --session --dest "$identifier" --object-path "$object" --method org.freedesktop.Application.ActivateAction quit '[]' '{}' >/dev/null 2>&1 || true
  "$root/tests/servers/printserver/stop.sh" "$spool" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$root/tests/servers/printserver/start.sh" "$port" "$spool" >/dev/null
rounds=${ROUNDS:-5}
[ "$rounds" -ge 5 ] || rounds=5
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
export LOBPRESS_DEFAULTS_DIR="$work/defaults" LOBPRESS_USER_LIBRARY="$work/library" XDG_DATA_HOME="$work/data"
export QT_QPA_PLATFORM=offscreen
unset LOBPRESS_MAIN_BUNDLE

# Lobpress under its own identifier: linked files, its own Info.plist.
cp -al "$bundle" "$work/Lobpress.app"
rm "$work/Lobpress.app/Contents/Info.plist"
sed "s|<string>com.orvanel.Lobpress</string>|<string>$identifier</string>|" "$bundle/Contents/Info.plist" > "$work/Lobpress.app/Contents/Info.plist"
lobpress="$work/Lobpress.app/Contents/MacOS/Lobpress"

# The droplet, written by Lobforge from its fallback hand-off files.
classic="${LOBPRESS_ROOT_VOLUME_NAME:-Macintosh HD}$(echo "$work/Lobpress.app" | tr / :):"
destination=$(printf '127.0.0.1:%s\thttp\tLobpressPrinter\t0\t0\tBench server' "$port")
options='<plist version=\"1.0\"><dict><key>PR_COPIES</key><string>2</string></dict></plist>'
cp -a "$bundle/Contents/Resources/Lobforge.app" "$work/Lobforge.app"
( umask 077
  printf '%s' "$work/Bench.app" > "$work/Lobforge.app/Contents/Resources/path.txt"
  printf 'on open (theList)\r\r\tset theProfile to \"\"\r\tset thePrinter to \"%s\"\r\tset theTabIndex to 0\r\tset theOption to \"\"\r\tset theOption to theOption & \"%s\"\r\tignoring application responses\r\tset thisItemList to {}\r\trepeat with thisObj in theList\r\t\tset end of thisItemList to thisObj as alias\r\tend repeat\r\ttell application \"%s\"\r\t\tactivate\r\t\tdrop files every item of thisItemList option theOption printer thePrinter profile theProfile currentTab theTabIndex with direct and passPrintOrderDlg\r\tend tell\r\tend ignoring\r\rend open\r' \
    "$destination" "$options" "$classic" > "$work/Lobforge.app/Contents/Resources/Script.txt" )
"$work/Lobforge.app/Contents/MacOS/Lobforge"
droplet="$work/Bench.app/Contents/MacOS/droplet"
[ -x "$droplet" ] || { echo "Lobforge wrote no droplet" >&2; exit 1; }

head -c 200000 /dev/urandom > "$work/a.pdf"; head -c 200000 /dev/urandom > "$work/b.pdf"
sed -i '1s/^/%PDF-1.4\n/' "$work/a.pdf" "$work/b.pdf"

now_ns() { date +%s%N; }
ended() { { grep -l ended "$spool"/jobs/*/state 2>/dev/null || true; } | wc -l; }
wait_jobs() { # until two more jobs ended than $1
  local want=$(($1 + 2))
  for _ in $(seq 1 6000); do [ "$(ended)" -ge "$want" ] && return 0; sleep 0.01; done
  echo "jobs did not arrive" >&2; exit 1
}
running() { gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner "$identifier" | grep -q true; }
stop_lobpress() {
  gdbus call --session --dest "$identifier" --object-path "$object" --method org.freedesktop.Application.ActivateAction quit '[]' '{}' >/dev/null 2>&1 || true
  for _ in $(seq 1 1000); do running || return 0; sleep 0.01; done
  pid=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.GetConnectionUnixProcessID "$identifier" | sed -n 's/.*uint32 \([0-9]*\).*/\1/p')
  kill "$pid"; for _ in $(seq 1 1000); do running || return 0; sleep 0.01; done
}
# Lobpress reached by a drop while it has been the active application since it
# started quits by itself once the jobs are over; asking it to quit before then
# asks the user whether to abort the job still ending. So every round waits for
# that end (untimed) before the next one starts.
settle() {
  for _ in $(seq 1 3000); do running || return 0; sleep 0.01; done
  echo "Lobpress did not quit after its run; ending it" >&2
  stop_lobpress
}
start_lobpress() {
  "$lobpress" >/dev/null 2>&1 < /dev/null &
  for _ in $(seq 1 6000); do running && return 0; sleep 0.01; done
  echo "Lobpress did not start" >&2; exit 1
}
by_droplet() { "$droplet" "$work/a.pdf" "$work/b.pdf"; }
by_gdbus() {
  [ "$case" = running ] || start_lobpress
  gdbus call --session --dest "$identifier" --object-path "$object" --method "$identifier.Scripting.DropFiles" \
    "{'filePathList': <['$work/a.pdf', '$work/b.pdf']>, 'toPrinter': <'$destination'>, 'printOption': <'${options//\\/}'>, 'profileName': <''>, 'isPrintWithoutDlg': <true>, 'isPassPrintOrderDlg': <true>}" >/dev/null
}
measure() { # side -> ms
  local before start
  before=$(ended); start=$(now_ns)
  "$1"; wait_jobs "$before"
  echo $(( ($(now_ns) - start) / 1000000 ))
}
stats() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%s (%s-%s)", m, a[1], a[NR]}'; }

echo "build: ${build_type:-unknown} ($build), $rounds paired rounds, two 0.2 MB documents, ms from start to both jobs ended"
for case in ${CASES:-running not-running}; do
  : > "$work/droplet.txt"; : > "$work/gdbus.txt"
  for round in $(seq 1 "$rounds"); do
    for side in $( [ $((round % 2)) -eq 0 ] && echo "gdbus droplet" || echo "droplet gdbus" ); do
      settle
      [ "$case" = running ] && start_lobpress
      measure "by_$side" >> "$work/$side.txt"
    done
  done
  printf '%-12s droplet %s ms   gdbus hand-over %s ms\n' "$case" "$(stats < "$work/droplet.txt")" "$(stats < "$work/gdbus.txt")"
done
