#!/bin/sh
# Creates the job-password key file of libencryption when it is missing:
# 64 hexadecimal characters and a newline, readable by its owner only (0600).
# The file is the one libencryption reads by default; pass another path as $1,
# or set LOBPRESS_ENCRYPTION_KEY_FILE. An existing file is never overwritten.
set -eu

key_file="${1:-${LOBPRESS_ENCRYPTION_KEY_FILE:-${XDG_CONFIG_HOME:-$HOME/.config}/lobpress/encryption.key}}"

if [ -e "$key_file" ]; then
    echo "key file exists: $key_file"
    exit 0
fi

mkdir -p "$(dirname "$key_file")"
umask 077
tmp="$(mktemp "$(dirname "$key_file")/.encryption.key.XXXXXX")"
trap 'rm -f "$tmp"' EXIT
if command -v openssl >/dev/null 2>&1; then
    openssl rand -hex 32 >"$tmp"
else
    od -An -N32 -tx1 /dev/urandom | tr -d ' \n' >"$tmp"
    echo >>"$tmp"
fi
chmod 600 "$tmp"
# link+unlink refuses to replace a file that appeared meanwhile
ln "$tmp" "$key_file"
echo "created key file: $key_file"
