#!/usr/bin/env bash
# Installs the Debian packages Lobpress needs (only those missing) and builds it.
#   scripts/setup.sh [--packages-only] [--target TARGET]... [BUILD_DIR] [extra cmake arguments...]
# Without --target every default target is built. ccache is a convenience, never
# needed: pass -DCMAKE_CXX_COMPILER_LAUNCHER=ccache to use it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
packages_only=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --packages-only) packages_only=1; shift ;;
    --target) targets+=("${2:?--target takes a target name}"); shift 2 ;;
    *) break ;;
  esac
done
build=${1:-"$top/build"}
shift || true

missing=()
while read -r pkg; do
  [ -n "$pkg" ] || continue
  case "$pkg" in \#*) continue ;; esac
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done < "$here/debian-packages.txt"
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ "$packages_only" = 0 ] || exit 0

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
else
  cmake --build "$build" -j "$(nproc)"
fi
