#!/usr/bin/env bash
# Fails when a C++ source of the tree differs from what clang-format makes of it.
# With --fix, formats the drifted files in place.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
formatter="${CLANG_FORMAT:-clang-format}"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    "$formatter" -i "${files[@]}"
    exit 0
fi
drifted=()
for f in "${files[@]}"; do
    if ! "$formatter" --dry-run --Werror "$f" >/dev/null 2>&1; then
        drifted+=("$f")
    fi
done
if [ ${#drifted[@]} -ne 0 ]; then
    echo "Not formatted as .clang-format says (run scripts/check-format.sh --fix):" >&2
    printf '  %s\n' "${drifted[@]}" >&2
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
