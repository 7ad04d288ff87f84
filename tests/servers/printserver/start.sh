#!/usr/bin/env bash
# Starts the local print server (lighttpd + the CGI program at /cgi-bin/lobpress.exe)
# on 127.0.0.1:PORT with its spool in SPOOLDIR, and optionally tinyproxy on
# 127.0.0.1:P in front of it.
#
#   start.sh PORT SPOOLDIR [--proxy-port P] [--auth USER:PASS] [--proxy-auth USER:PASS]
#            [--key-file PATH] [--foreground]
#
# --key-file names the job-password key file the CGI checks encrypted passwords with.
# In the background (the default) the servers keep running after this script ends;
# their pids are printed and kept in SPOOLDIR/run/pids ("name pid" lines), and
# stop.sh SPOOLDIR ends exactly those. With --foreground the script waits and stops
# both on Ctrl-C. Received jobs land in SPOOLDIR/jobs/<session>/.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
usage() { echo "usage: $0 PORT SPOOLDIR [--proxy-port P] [--auth USER:PASS] [--proxy-auth USER:PASS] [--key-file PATH] [--foreground]" >&2; exit 2; }
[ $# -ge 2 ] || usage
port=$1; spool=$2; shift 2
proxy_port=""; auth=""; proxy_auth=""; key_file=""; foreground=0
while [ $# -gt 0 ]; do
  case "$1" in
    --proxy-port) proxy_port=${2:?}; shift 2 ;;
    --auth) auth=${2:?}; shift 2 ;;
    --proxy-auth) proxy_auth=${2:?}; shift 2 ;;
    --key-file) key_file=$(realpath "${2:?}"); shift 2 ;;
    --foreground) foreground=1; shift ;;
    *) usage ;;
  esac
done
is_port() { [[ "$1" =~ ^[0-9]+$ ]] && [ "$1" -ge 1 ] && [ "$1" -le 65535 ]; }
is_port "$port" || usage
[ -z "$proxy_port" ] || is_port "$proxy_port" || usage

lighttpd_bin=$(command -v lighttpd || echo /usr/sbin/lighttpd)
tinyproxy_bin=$(command -v tinyproxy || echo /usr/bin/tinyproxy)
# The Debian interpreter: the CGI needs only the standard library.
python_bin=/usr/bin/python3
[ -x "$python_bin" ] || python_bin=$(command -v python3)

mkdir -p "$spool"
spool=$(cd "$spool" && pwd)
mkdir -p "$spool/conf" "$spool/run" "$spool/logs" "$spool/tmp" "$spool/jobs"
chmod 700 "$spool/conf"
: > "$spool/run/pids"

modules='"mod_setenv", "mod_cgi"'
auth_block=""
if [ -n "$auth" ]; then
  modules="$modules, \"mod_auth\", \"mod_authn_file\""
  # mod_authn_file's plain format is "user:password" per line.
  printf '%s\n' "$auth" > "$spool/conf/users"
  chmod 600 "$spool/conf/users"
  auth_block="auth.backend = \"plain\"
auth.backend.plain.userfile = \"$spool/conf/users\"
auth.require = ( \"/cgi-bin/\" => ( \"method\" => \"basic\", \"realm\" => \"Lobpress print server\", \"require\" => \"valid-user\" ) )"
fi

cat > "$spool/conf/lighttpd.conf" <<CONF
server.modules = ( $modules )
server.bind = "127.0.0.1"
server.port = $port
server.document-root = "$here"
server.upload-dirs = ( "$spool/tmp" )
server.errorlog = "$spool/logs/lighttpd-error.log"
server.max-request-size = 2097152
server.stream-response-body = 2
server.max-read-idle = 600
server.max-write-idle = 600
setenv.add-environment = ( "LOBPRESS_SPOOL" => "$spool", "LOBPRESS_ENCRYPTION_KEY_FILE" => "$key_file" )
cgi.assign = ( ".exe" => "$python_bin" )
$auth_block
CONF

wait_for_port() {
  local p=$1 pid=$2
  for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then return 1; fi
    if (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  return 1
}

"$lighttpd_bin" -D -f "$spool/conf/lighttpd.conf" </dev/null >>"$spool/logs/lighttpd.out" 2>&1 &
lighttpd_pid=$!
echo "lighttpd $lighttpd_pid" >> "$spool/run/pids"
if ! wait_for_port "$port" "$lighttpd_pid"; then
  echo "lighttpd did not start; see $spool/logs" >&2
  cat "$spool/logs/lighttpd.out" "$spool/logs/lighttpd-error.log" >&2 2>/dev/null || true
  kill "$lighttpd_pid" 2>/dev/null || true
  exit 1
fi

if [ -n "$proxy_port" ]; then
  {
    echo "Port $proxy_port"
    echo "Listen 127.0.0.1"
    echo "Timeout 600"
    echo "MaxClients 20"
    echo "Allow 127.0.0.1"
    echo "LogFile \"$spool/logs/tinyproxy.log\""
    echo "LogLevel Info"
    if [ "$(id -u)" = 0 ]; then echo "User root"; echo "Group root"; fi
    if [ -n "$proxy_auth" ]; then echo "BasicAuth ${proxy_auth%%:*} ${proxy_auth#*:}"; fi
  } > "$spool/conf/tinyproxy.conf"
  chmod 600 "$spool/conf/tinyproxy.conf"
  "$tinyproxy_bin" -d -c "$spool/conf/tinyproxy.conf" </dev/null >>"$spool/logs/tinyproxy.out" 2>&1 &
  tinyproxy_pid=$!
  echo "tinyproxy $tinyproxy_pid" >> "$spool/run/pids"
  if ! wait_for_port "$proxy_port" "$tinyproxy_pid"; then
    echo "tinyproxy did not start; see $spool/logs" >&2
    cat "$spool/logs/tinyproxy.out" >&2 2>/dev/null || true
    "$here/stop.sh" "$spool"
    exit 1
  fi
fi

cat "$spool/run/pids"
echo "spool $spool/jobs"

if [ "$foreground" = 1 ]; then
  trap '"$here/stop.sh" "$spool"; exit 0' INT TERM
  wait
fi
