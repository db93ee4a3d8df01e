#!/usr/bin/env bash
# Starts ZekraApp under Xvfb, optionally with a document, and saves a screenshot of the screen.
#
# Usage: scripts/screenshot.sh [-o OUTPUT.png] [-d SECONDS] [DOCUMENT.zis]
#   -o  the picture to write (default: screenshot.png in the current folder)
#   -d  seconds to wait after the start before the picture is taken (default: 8)
# BUILD_DIR names the build folder (default: build). The program runs with its own temporary
# HOME, TMPDIR and XDG folders, so the user's documents and settings are never touched.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
output=screenshot.png
delay=8
while getopts "o:d:" option; do
    case $option in
        o) output=$OPTARG ;;
        d) delay=$OPTARG ;;
        *) sed -n '2,9p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
document=${1:-}
app=${BUILD_DIR:-$here/build}/bin/ZekraApp
if [ ! -x "$app" ]; then
    echo "no program at $app (build first, or set BUILD_DIR)" >&2
    exit 1
fi
if [ -n "$document" ]; then
    if [ ! -f "$document" ]; then
        echo "no document $document" >&2
        exit 1
    fi
    document=$(cd "$(dirname "$document")" && pwd)/$(basename "$document")
fi
case $output in
    /*) ;;
    *) output=$PWD/$output ;;
esac
for tool in xvfb-run import; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tmp" "$work/config" "$work/data" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home TMPDIR=$work/tmp XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
    XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb

# Inside the X server: start the program, wait, grab the whole screen, end the program.
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c '
    app=$1 delay=$2 output=$3 document=$4
    if [ -n "$document" ]; then "$app" "$document" & else "$app" & fi
    pid=$!
    sleep "$delay"
    if ! kill -0 "$pid" 2> /dev/null; then
        wait "$pid" || true
        echo "the program ended before the screenshot" >&2
        exit 1
    fi
    import -window root "$output"
    kill "$pid"
    wait "$pid" 2> /dev/null || true
' screenshot "$app" "$delay" "$output" "$document"
echo "saved $output"
