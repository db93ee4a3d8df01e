#!/usr/bin/env bash
# Formats the C++ sources with the root .clang-format.
#   scripts/format.sh           formats every file in place
#   scripts/format.sh --check   changes nothing; lists the files that are not formatted and
#                               exits non-zero when there is one
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" > /dev/null; then
    echo "format: $CLANG_FORMAT not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

mapfile -t files < <(git ls-files -- '*.h' '*.cpp' 2> /dev/null ||
    find ZekraCore app tests fuzz tools -name '*.h' -o -name '*.cpp' 2> /dev/null)

if [ "${1:-}" = "--check" ]; then
    bad=()
    for f in "${files[@]}"; do
        [ -f "$f" ] || continue
        if ! "$CLANG_FORMAT" --style=file "$f" | cmp -s - "$f"; then
            bad+=("$f")
        fi
    done
    if [ ${#bad[@]} -gt 0 ]; then
        echo "format: ${#bad[@]} file(s) not formatted (run scripts/format.sh):" >&2
        printf '  %s\n' "${bad[@]}" >&2
        exit 1
    fi
    echo "format: ${#files[@]} files formatted"
    exit 0
fi

for f in "${files[@]}"; do
    [ -f "$f" ] && "$CLANG_FORMAT" --style=file -i "$f"
done
