#!/usr/bin/env bash
# Checks that every English text the interface shows has a finished Chinese translation.
#
# Usage: scripts/check-translations.sh [TREE]
#   TREE  the source tree to check (default: this repository)
# Runs lupdate over TREE's app/, ZekraCore/ (QML and C++) and library/Template/ into a
# temporary copy of app/Translate/ZekraApp_zh.ts; the tree itself is never written. Then every
# English source text (Latin letters besides the product name, units, file suffixes and
# shortcut keys, and no CJK character) needs a translation in its context that is neither
# empty nor unfinished. Texts shown as written without a translation (the names of new
# symbols by kind, the reasons of failures, the store server's mails and pages) stand in
# blocks between the line comments `// chinese-texts: begin` and `// chinese-texts: end` in
# the sources of app/, ZekraCore/, library/Template/ and server/; every English text there
# fails (check_translations.py says how texts are read). Prints one line `<context>:
# "<source>"` per missing text and `<path>:<line>: "<text>"` per English marked text and exits
# 1, or prints a summary and exits 0; exits 2 when the tree cannot be checked. LUPDATE names
# the lupdate program (default: lupdate).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$(cd "${1:-$here/..}" 2> /dev/null && pwd) || {
    echo "check-translations: no folder ${1:-}" >&2
    exit 2
}
lupdate=${LUPDATE:-lupdate}
python=/usr/bin/python3
[ -x "$python" ] || python=python3

ts=$tree/app/Translate/ZekraApp_zh.ts
if [ ! -f "$ts" ]; then
    echo "check-translations: no translation file $ts" >&2
    exit 2
fi
sources=()
for folder in app ZekraCore library/Template server; do
    if [ ! -d "$tree/$folder" ]; then
        echo "check-translations: no folder $tree/$folder" >&2
        exit 2
    fi
done
# server/ holds no translated texts, only marked blocks.
for folder in app ZekraCore library/Template; do
    sources+=("$tree/$folder")
done
command -v "$lupdate" > /dev/null || {
    echo "check-translations: $lupdate is missing (scripts/install-deps.sh)" >&2
    exit 2
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$ts" "$work/ZekraApp_zh.ts"
if ! "$lupdate" -silent -locations none -extensions qml,js,cpp,h "${sources[@]}" \
    -ts "$work/ZekraApp_zh.ts" > "$work/lupdate.log" 2>&1; then
    cat "$work/lupdate.log" >&2
    echo "check-translations: lupdate failed" >&2
    exit 2
fi
"$python" "$here/check_translations.py" "$work/ZekraApp_zh.ts" \
    "$tree" app ZekraCore library/Template server
