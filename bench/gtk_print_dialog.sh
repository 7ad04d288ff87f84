#!/usr/bin/env bash
# Lobpress's start to its option window next to the GTK print dialog showing the
# same PPD through a CUPS queue, fresh process against fresh process, in paired
# rounds in one run.
#
#   scripts/with-session-bus.sh bench/gtk_print_dialog.sh [BUILD_DIR]   (default: build)
#
# Lobpress side: bench_LobpressStart (the program's own start-up with a watch on the
# first paint) as the executable of a linked copy of BUILD_DIR's Lobpress.app,
# started with a printer-list hand-off file (the tests' local print server) and one
# document, until its option window has painted with every product pane built.
# Reference: bench/gtk_print_dialog.c (GTK 3) with a queue of a private cupsd made by
# lpadmin from the PPD the product's option set is built from (Lobpress.app's
# Resources, the ppdFileName of miscellaneous.plist), until the dialog has painted
# with that queue selected and its PPD options built. Both draw on one Xvfb
# display (Qt's xcb platform, GDK's x11 backend) with the session bus of the
# caller.
#
# Each figure: from just before the process is started to the shown frame (the
# process's own CLOCK_MONOTONIC reading, taken alike on both sides: the whole frame
# painted and flushed to the display, then one X round trip, so the X server has
# taken it in; Lobpress: bench/ShownWatch.h, the dialog: gdk_display_sync after
# the frame clock's after-paint), and the process's peak resident size
# (wait4's ru_maxrss, the whole life of the process). One untimed run of each side
# comes first; then ROUNDS (default 7, at least 5) paired rounds, the side going
# first alternating. Figures are medians with the range; the ratio is per pair.
#
# Debian's cups-daemon, cups-client and libgtk-3-dev are installed when missing
# (apt-get, after any other apt or dpkg run has ended). The private cupsd listens
# on a socket in the run's temporary folder only; it is stopped and the queue and
# folder removed at the end, whatever happens.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bundle="$build/Lobpress.app"
starter="$build/bench/bench_LobpressStart"
rounds=${ROUNDS:-7}
[ "$rounds" -ge 5 ] || rounds=5
queue=LobpressQueue
[ -x "$starter" ] || { echo "build bench_LobpressStart in $build (-DLOBPRESS_BENCH=ON)" >&2; exit 2; }
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "run inside scripts/with-session-bus.sh" >&2; exit 2; }

# --- packages: only the missing ones, never beside another apt or dpkg run
missing=()
for package in cups-daemon cups-client libgtk-3-dev xvfb; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  while pgrep -x apt-get >/dev/null || pgrep -x dpkg >/dev/null; do sleep 5; done
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/gtk-print-dialog.XXXXXX")
cups="$work/cups"
socket="$cups/run/cups.sock"
spool="$work/spool"
pids=()
cleanup() {
  if [ -S "$socket" ]; then lpadmin -h "$socket" -x "$queue" >/dev/null 2>&1 || true; fi
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  "$root/tests/servers/printserver/stop.sh" "$spool" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- the reference program
cc -O2 -Wall -Wextra -o "$work/gtk_print_dialog" "$here/gtk_print_dialog.c" $(pkg-config --cflags --libs gtk+-unix-print-3.0)

# --- a private cupsd with the product's PPD as a queue
ppd_name=$(sed -n '/<key>ppdFileName<\/key>/{n;s/.*<string>\(.*\)<\/string>.*/\1/p;q}' "$bundle/Contents/Resources/miscellaneous.plist")
ppd="$bundle/Contents/Resources/$ppd_name"
[ -f "$ppd" ] || { echo "no PPD $ppd" >&2; exit 1; }
# The dialog's guard: the text of the PPD's last main option must be on show.
option_text=$(sed -n 's/^\*OpenUI \*[^/]*\/\([^:]*\):.*/\1/p' "$ppd" | tail -1)
mkdir -p "$cups"/{etc/ppd,spool,cache,state,log,run,tmp}
cat > "$cups/etc/cupsd.conf" <<EOF
Listen $socket
Browsing No
WebInterface No
LogLevel warn
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat > "$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
RequestRoot $cups/spool
CacheDir $cups/cache
StateDir $cups/state
TempDir $cups/tmp
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
FileDevice Yes
Sandboxing Relaxed
EOF
cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" &
pids+=($!)
for _ in $(seq 1 500); do [ -S "$socket" ] && break; sleep 0.01; done
[ -S "$socket" ] || { echo "cupsd did not start:" >&2; cat "$cups/log/error_log" >&2 || true; exit 1; }
export CUPS_SERVER="$socket"
lpadmin -p "$queue" -E -v file:///dev/null -P "$ppd" 2>/dev/null
lpadmin -d "$queue"
lpstat -p "$queue" >/dev/null

# --- one display for both, kept as a desktop session keeps it: without -noreset the
# server resets whenever its last client leaves and forgets what the first client
# of a session leaves on the root window for the next (GDK's visual list, whose
# making loads the GL stack, about 1 s and 50 MiB).
display_file="$work/display"
Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp -noreset 4>"$display_file" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 3000); do [ -s "$display_file" ] && break; sleep 0.01; done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$display_file")"

# --- Lobpress: a linked copy under its own identifier, this bench as its executable
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$root/tests/servers/printserver/start.sh" "$port" "$spool" >/dev/null
identifier="com.orvanel.bench.Lobpress$$"
cp -al "$bundle" "$work/Lobpress.app"
rm -f "$work/Lobpress.app/Contents/Info.plist" "$work/Lobpress.app/Contents/MacOS/Lobpress"
sed "s|<string>com.orvanel.Lobpress</string>|<string>$identifier</string>|" "$bundle/Contents/Info.plist" > "$work/Lobpress.app/Contents/Info.plist"
cp "$starter" "$work/Lobpress.app/Contents/MacOS/Lobpress"
mkdir -p "$work/defaults" "$work/library" "$work/data" "$work/vartmp" "$work/documents"
printf '%%PDF-1.4\n' > "$work/documents/Bench.pdf"
head -c 5000 /dev/urandom >> "$work/documents/Bench.pdf"

build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
echo "build: ${build_type:-unknown} ($build); $rounds paired rounds; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "PPD: $ppd ($(grep -c '^\*OpenUI' "$ppd") main options); the dialog's guard: \"$option_text\""

WORK="$work" QUEUE="$queue" OPTION_TEXT="$option_text" ROUNDS="$rounds" PORT="$port" \
  python3 - <<'EOF'
import os, statistics, subprocess, sys, time

work, queue, rounds = os.environ["WORK"], os.environ["QUEUE"], int(os.environ["ROUNDS"])
shown_file = os.path.join(work, "shown")
QUIT_BOUND_S = 60

def hand_off():
    # The launcher's printer-list hand-off file: one destination, the local print server.
    path = os.path.join(work, "vartmp", "__VKTL_PRINTER_LIST_bench%d" % time.monotonic_ns())
    with open(path, "w") as f:
        f.write("127.0.0.1:%s\thttp\tLobpressPrinter\t0\t0\tLocal print server" % os.environ["PORT"])
    return path

def lobpress():
    # Its settings in the run's folder; the dialog keeps the caller's.
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", LOBPRESS_BENCH_SHOWN_FILE=shown_file,
               LOBPRESS_DEFAULTS_DIR=os.path.join(work, "defaults"), LOBPRESS_USER_LIBRARY=os.path.join(work, "library"),
               LOBPRESS_VAR_TMP=os.path.join(work, "vartmp"), XDG_DATA_HOME=os.path.join(work, "data"))
    env.pop("LOBPRESS_MAIN_BUNDLE", None)
    return [os.path.join(work, "Lobpress.app/Contents/MacOS/Lobpress"), hand_off(),
            os.path.join(work, "documents/Bench.pdf")], env

def gtk():
    env = dict(os.environ, GDK_BACKEND="x11")
    return [os.path.join(work, "gtk_print_dialog"), queue, shown_file, os.environ["OPTION_TEXT"]], env

def run(side):
    command, env = side()
    if os.path.exists(shown_file):
        os.remove(shown_file)
    start = time.monotonic_ns()
    child = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    deadline = time.monotonic() + QUIT_BOUND_S
    while True:
        pid, status, usage = os.wait4(child.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            child.kill()
            sys.exit("%s did not end" % command[0])
        time.sleep(0.005)
    if status != 0 or not os.path.exists(shown_file):
        sys.exit("%s failed (status %d)" % (command[0], status))
    with open(shown_file) as f:
        shown = int(f.read().split()[0])
    return (shown - start) / 1e6, usage.ru_maxrss / 1024.0

def figure(values, unit):
    return "%.1f %s (%.1f-%.1f)" % (statistics.median(values), unit, min(values), max(values))

# One untimed run of each first, as a desktop session has run programs before: the
# files both read are in the page cache and the display holds what GDK keeps there.
run(lobpress)
run(gtk)
times = {"lobpress": [], "gtk": []}
peaks = {"lobpress": [], "gtk": []}
ratios = []
for round_ in range(rounds):
    order = ["lobpress", "gtk"] if round_ % 2 == 0 else ["gtk", "lobpress"]
    for name in order:
        ms, mib = run(lobpress if name == "lobpress" else gtk)
        times[name].append(ms)
        peaks[name].append(mib)
    ratios.append(times["lobpress"][-1] / times["gtk"][-1])
    print("round %d: Lobpress %.1f ms %.1f MiB, GTK dialog %.1f ms %.1f MiB" % (
        round_ + 1, times["lobpress"][-1], peaks["lobpress"][-1], times["gtk"][-1], peaks["gtk"][-1]), flush=True)
print("start to shown, Lobpress option window:  " + figure(times["lobpress"], "ms"))
print("start to shown, GTK print dialog:        " + figure(times["gtk"], "ms"))
print("ratio per pair:                          %.2f (%.2f-%.2f)" % (statistics.median(ratios), min(ratios), max(ratios)))
print("peak resident size, Lobpress:            " + figure(peaks["lobpress"], "MiB"))
print("peak resident size, GTK print dialog:    " + figure(peaks["gtk"], "MiB"))
EOF
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
