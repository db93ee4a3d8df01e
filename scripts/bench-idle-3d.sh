#!/usr/bin/env bash
# Benchmark of an idle 3D object (run by hand; not a test, not run by CI). Builds ZekraApp and
# the document helper in its own build tree, writes a document whose page holds one 3D cube,
# starts ZekraApp on it under Xvfb, lets it settle after its start for WARMUP seconds, then
# leaves it IDLE seconds without input and prints the CPU seconds it used meanwhile: user and
# system time of all its threads, from /proc/<pid>/stat. Printed, never checked: the figure
# depends on the machine and on what else runs on it.
# Usage: scripts/bench-idle-3d.sh [-o SCREEN.png] [IDLE]
#   IDLE  seconds of idling measured (default 10)
#   -o    also saves a picture of the screen after the idle time, to see the cube was drawn
# WARMUP (default 15) sets the settling time; BENCH_BUILD_DIR overrides build-bench and
# BENCH_JOBS the build's parallel jobs (default: the machine's cores).
set -euo pipefail
case "${1:-}" in --help | -h) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p;}' "$0"; exit 0 ;; esac
here=$(cd "$(dirname "$0")/.." && pwd)
picture=
while getopts "o:" option; do
    case $option in
        o) picture=$OPTARG ;;
        *) sed -n '8,13p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
idle="${1:-10}"
warmup="${WARMUP:-15}"
build="${BENCH_BUILD_DIR:-$here/build-bench}"
case $picture in
    ''|/*) ;;
    *) picture=$PWD/$picture ;;
esac

for tool in xvfb-run getconf; do
    command -v "$tool" > /dev/null || { echo "bench-idle-3d: $tool is needed" >&2; exit 1; }
done
if [ -n "$picture" ] && ! command -v import > /dev/null; then
    echo "bench-idle-3d: import (ImageMagick) is needed for -o" >&2
    exit 1
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target ZekraApp zekra_make_document -j"${BENCH_JOBS:-$(nproc)}"

# The program runs with its own HOME, TMPDIR and XDG folders: the user's documents and settings
# are never touched.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkdir -p "$work/home" "$work/tmp" "$work/config" "$work/data" "$work/cache" "$work/runtime"
chmod 700 "$work/runtime"
export HOME=$work/home TMPDIR=$work/tmp XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data \
    XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/runtime LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb

echo "machine: $(nproc) cores; $(uptime)"
# Inside the X server: write the document, start the program on it, settle, measure, end it.
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash -c '
    set -euo pipefail
    bin=$1 work=$2 warmup=$3 idle=$4 picture=$5
    document=$work/cube.zis
    "$bin/zekra_make_document" --cube "$document" > "$work/make.log" 2>&1 || {
        cat "$work/make.log" >&2
        echo "bench-idle-3d: the document was not written" >&2
        exit 1
    }
    ticks=$(getconf CLK_TCK)
    # User plus system time of the process and all its threads, in clock ticks: fields 14
    # and 15 of /proc/<pid>/stat, counted after the command name in parentheses.
    cpu_ticks() {
        local stat
        stat=$(< "/proc/$1/stat")
        stat=${stat##*) }
        set -- $stat
        echo $(( ${12} + ${13} ))
    }
    seconds() { awk -v t="$1" -v hz="$ticks" "BEGIN { printf \"%.2f\", t / hz }"; }
    "$bin/ZekraApp" "$document" > "$work/app.log" 2>&1 &
    pid=$!
    sleep "$warmup"
    if ! kill -0 "$pid" 2> /dev/null; then
        wait "$pid" || true
        cat "$work/app.log" >&2
        echo "bench-idle-3d: the program ended during its start" >&2
        exit 1
    fi
    start=$(cpu_ticks "$pid")
    sleep "$idle"
    end=$(cpu_ticks "$pid")
    echo "start (first ${warmup} s): $(seconds "$start") CPU s"
    echo "idle ${idle} s with one 3D cube: $(seconds $((end - start))) CPU s"
    if [ -n "$picture" ]; then
        import -window root "$picture"
        echo "screen: $picture"
    fi
    kill "$pid"
    wait "$pid" 2> /dev/null || true
' bench-idle-3d "$build/bin" "$work" "$warmup" "$idle" "$picture"
echo "after: $(uptime)"
