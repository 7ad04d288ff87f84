#!/usr/bin/env bash
# Starts a private Avahi daemon for the DNS-SD tests: a system bus of its own
# (dbus-daemon listening on DIR/bus.sock, every user allowed) and avahi-daemon on
# that bus, on the loopback interface only, IPv4 only, with the host name
# "lobpress-test". The daemon runs in mount and network namespaces of its own: its
# pid file (/run/avahi-daemon) and its mDNS traffic never meet a daemon of the
# machine's or another test's. Prints the bus address; clients reach the daemon with
#   DBUS_SYSTEM_BUS_ADDRESS=<address> avahi-publish -s NAME _http._tcp PORT
# stop.sh DIR ends exactly the processes recorded in DIR/pids. With SERVICES, the
# daemon's static service folder is that folder (its *.service files are published
# by the daemon itself, as many as a test needs); the script returns once every one
# of them is established and the daemon answers on its bus again. OBJECTS_PER_CLIENT
# replaces avahi's limit of objects (browsers, resolvers) one client may hold.
#
#   start.sh DIR [SERVICES [OBJECTS_PER_CLIENT]]
set -euo pipefail
dir=${1:?usage: start.sh DIR [SERVICES [OBJECTS_PER_CLIENT]]}
services=${2:-}
objects_per_client=${3:-}
[ -z "$services" ] || services=$(cd "$services" && pwd)
host_name=lobpress-test
# Polls of 0.1 s: how long the bus and the daemon may take to come up.
start_polls=150
# Seconds a daemon may take to establish its static services (AvahiFixture.h waits
# a little longer for this script).
publish_timeout_s=270

rm -rf "$dir"
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
: > "$dir/pids"

cat > "$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$dir/bus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
CONF

cat > "$dir/avahi-daemon.conf" <<CONF
[server]
host-name=$host_name
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=100000
cache-entries-max=20000
${objects_per_client:+objects-per-client-max=$objects_per_client}
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
publish-addresses=yes
[reflector]
[rlimits]
CONF

bus_pid=$(dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid)
echo "dbus-daemon $bus_pid" >> "$dir/pids"
address="unix:path=$dir/bus.sock"

avahi_bin=$(command -v avahi-daemon || echo /usr/sbin/avahi-daemon)
ip_bin=$(command -v ip || echo /usr/sbin/ip)
# Root makes the namespaces itself; anyone else through a user namespace of their own.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(--user --map-root-user)
DBUS_SYSTEM_BUS_ADDRESS="$address" unshare "${as_root[@]}" --mount --net sh -c '
  mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon && "$2" link set lo up &&
  { [ -z "$3" ] || mount --bind "$3" /etc/avahi/services; } &&
  exec "$0" --no-drop-root --no-chroot --no-rlimits --no-proc-title -f "$1"' \
  "$avahi_bin" "$dir/avahi-daemon.conf" "$ip_bin" "$services" > "$dir/avahi-daemon.log" 2>&1 &
avahi_pid=$!
echo "avahi-daemon $avahi_pid" >> "$dir/pids"

# A daemon with a large static folder registers all of it in one go and answers no
# client meanwhile: 2,000 services kept it deaf for 25 s on a loaded machine, as
# long as avahi-client waits for an answer, so a client started then fails at once
# ("Daemon not running"). Established and answering, it serves its clients.
published() { # remaining ms
  [ -z "$services" ] && return 0
  local expected established
  expected=$(find "$services" -maxdepth 1 -name '*.service' | wc -l)
  established=$(grep -c 'successfully established' "$dir/avahi-daemon.log" || true)
  [ "$established" -ge "$expected" ] &&
    DBUS_SYSTEM_BUS_ADDRESS="$address" dbus-send --system --print-reply=literal \
      --reply-timeout="$1" --dest=org.freedesktop.Avahi / \
      org.freedesktop.Avahi.Server.GetState > /dev/null
}

up=no
for _ in $(seq 1 "$start_polls"); do
  if grep -q 'Server startup complete' "$dir/avahi-daemon.log" 2>/dev/null; then
    up=yes
    break
  fi
  kill -0 "$avahi_pid" 2>/dev/null || break
  sleep 0.1
done
if [ "$up" = yes ]; then
  deadline=$((SECONDS + publish_timeout_s))
  while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$avahi_pid" 2>/dev/null; do
    if published $(((deadline - SECONDS) * 1000)); then
      echo "$address"
      exit 0
    fi
    sleep 0.1
  done
fi
echo "avahi-daemon did not come up or did not establish its services:" >&2
cat "$dir/avahi-daemon.log" >&2
"$(dirname "$0")/stop.sh" "$dir"
exit 1
