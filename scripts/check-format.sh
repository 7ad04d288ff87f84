#!/usr/bin/env bash
# Checks that the tracked C++ files are laid out as .clang-format says.
#
#   scripts/check-format.sh              list the files that differ (exit 1 if any)
#   scripts/check-format.sh --diff       the same, with the changes clang-format wants
#   scripts/check-format.sh --fix FILE…  format the given files in place
#
# Layout differs between clang-format versions, so the check takes version 14 (the
# one Debian 12 ships); CLANG_FORMAT names another binary of that version.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
cd "$top"

mode=check
case "${1:-}" in
  --diff) mode=diff; shift ;;
  --fix) mode=fix; shift ;;
  -h|--help) sed -n '2,9p' "$0"; exit 0 ;;
esac

tool=${CLANG_FORMAT:-}
if [ -z "$tool" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then tool=$candidate; break; fi
  done
fi
[ -n "$tool" ] || { echo "check-format: clang-format is not installed (scripts/setup.sh installs it)" >&2; exit 2; }
version=$("$tool" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$version" != 14 ]; then
  echo "check-format: $tool is version ${version:-unknown}; the layout is fixed with clang-format 14" >&2
  exit 2
fi

if [ "$mode" = fix ]; then
  [ $# -gt 0 ] || { echo "check-format: --fix takes the files to format" >&2; exit 2; }
  exec "$tool" -i --style=file "$@"
fi

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
fi

# One line per file that differs, found in parallel.
differing=$(printf '%s\0' "${files[@]}" | xargs -0 -r -n 16 -P "$(nproc)" sh -c '
  tool=$1; shift
  for f in "$@"; do
    "$tool" --style=file "$f" | cmp -s - "$f" || printf "%s\n" "$f"
  done' sh "$tool" | sort)

if [ -z "$differing" ]; then
  echo "check-format: ${#files[@]} files laid out as .clang-format says"
  exit 0
fi
count=$(printf '%s\n' "$differing" | wc -l)
while IFS= read -r f; do
  if [ "$mode" = diff ]; then
    "$tool" --style=file "$f" | diff -u --label "$f" --label "$f (clang-format)" "$f" - || true
  else
    echo "$f"
  fi
done <<< "$differing"
echo "check-format: $count of ${#files[@]} files differ from .clang-format; scripts/check-format.sh --fix FILE... lays them out" >&2
exit 1
