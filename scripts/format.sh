#!/usr/bin/env bash
# Formats the C++ sources with the root .clang-format.
#
# Usage: scripts/format.sh [--check]
#   (none)      formats every file in place
#   --check     changes nothing; lists the files that are not formatted and exits non-zero
#               when there is one
#   -h, --help  prints this text
set -euo pipefail
check=false
if [ $# -gt 1 ]; then
    echo "format: one argument at most" >&2
    sed -n '2,8p' "$0" >&2
    exit 2
fi
case ${1:-} in
    "") ;;
    --check) check=true ;;
    -h | --help) sed -n '2,8p' "$0"; exit 0 ;;
    *) echo "format: unknown argument $1" >&2; sed -n '2,8p' "$0" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
CLANG_FORMAT=${CLANG_FORMAT:-clang-format}
if ! command -v "$CLANG_FORMAT" > /dev/null; then
    echo "format: $CLANG_FORMAT not found (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

mapfile -t files < <(git ls-files -- '*.h' '*.cpp' 2> /dev/null ||
    find ZekraCore app tests fuzz tools -name '*.h' -o -name '*.cpp' 2> /dev/null)

if $check; then
    # One clang-format per file, as many at a time as there are cores; each prints the file's
    # name when its formatted text differs from the file.
    export CLANG_FORMAT
    mapfile -t bad < <(printf '%s\0' "${files[@]}" | xargs -0 -r -n 8 -P "$(nproc)" sh -c '
        for f do
            [ -f "$f" ] || continue
            "$CLANG_FORMAT" --style=file "$f" | cmp -s - "$f" || printf "%s\n" "$f"
        done' sh | sort)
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
