#!/usr/bin/env bash
# The C++ sources of src, tests, bench and fuzz against .clang-format.
#   tools/format.sh --check   # lists the files that differ from it; fails if any does
#   tools/format.sh --apply   # formats those files in place
# clang-format 14 is the one CI has (Debian 12's): other versions lay code out
# differently. CLANG_FORMAT names another binary.
set -euo pipefail
cd "$(dirname "$0")/.."
format="${CLANG_FORMAT:-clang-format-14}"
mode="${1:-}"
case "$mode" in
  --check | --apply) ;;
  *)
    echo "usage: tools/format.sh --check | --apply" >&2
    exit 2
    ;;
esac
if ! command -v "$format" >/dev/null; then
  echo "format: $format is not installed (tools/deps.sh clang-format-14)" >&2
  exit 2
fi

mapfile -t files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
# Prints each file whose formatted text differs from what is on disk.
differing() {
  # shellcheck disable=SC2016 # the inner shell expands them
  printf '%s\0' "${files[@]}" |
    xargs -0 -n 16 -P "$(nproc)" sh -c 'for f; do "$0" --style=file "$f" | cmp -s - "$f" || echo "$f"; done' "$format" |
    sort
}

mapfile -t changed < <(differing)
if [ "$mode" = --apply ]; then
  [ ${#changed[@]} -eq 0 ] || "$format" --style=file -i "${changed[@]}"
  echo "format: ${#changed[@]} of ${#files[@]} files formatted"
  exit 0
fi
if [ ${#changed[@]} -gt 0 ]; then
  printf '%s\n' "${changed[@]}"
  echo "format: ${#changed[@]} of ${#files[@]} files differ from .clang-format (tools/format.sh --apply)" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format lays them out"
