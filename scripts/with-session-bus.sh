#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with an unlocked Secret Service
# (gnome-keyring), so that password storage is tested for real. HOME moves into a
# temporary folder so that no real keyring is touched.
set -euo pipefail
if [ -z "${LOBPRESS_IN_SESSION_BUS:-}" ]; then
  export LOBPRESS_IN_SESSION_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi
tmp_home=$(mktemp -d /tmp/lobpress-home-XXXXXX)
trap 'rm -rf "$tmp_home"' EXIT
export HOME="$tmp_home"
export XDG_DATA_HOME="$tmp_home/.local/share" XDG_CONFIG_HOME="$tmp_home/.config" XDG_RUNTIME_DIR="$tmp_home/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
# A non-empty password unlocks (and creates) the login collection.
eval "$(printf '%s' "lobpress-test-keyring" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
"$@"
