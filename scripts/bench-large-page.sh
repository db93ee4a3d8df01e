#!/usr/bin/env bash
# Benchmark of large pages (run by hand; not a test, not run by CI). Builds the benchmark
# program in its own build tree and runs it in a shown window (xcb; under xvfb-run when no
# display is set): it writes pages of 1,000 and 10,000 styled rectangles, ellipses and lines
# and prints, as the median of RUNS runs, the time until an opened page is drawn, resident
# memory per symbol, and the CPU time of zoom and pan steps, a selection drag, save and undo,
# with the per-symbol costs and the ratios of the larger page to the smaller.
# With BASE_BUILD_DIR set to the build tree of another checkout (configured RelWithDebInfo),
# the same benchmark source is copied into that checkout, built there and run right after,
# so that figures before and after a change come from one run on one machine.
# Usage: scripts/bench-large-page.sh [RUNS [COUNT...]]   (default 5 runs of 1000 and 10000;
#        BENCH_BUILD_DIR overrides build-bench, BENCH_JOBS the build jobs, all cores by
#        default; ZEKRA_BENCH_QUIET_MS how long the window must draw nothing to be idle)
set -euo pipefail
case "${1:-}" in --help | -h) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p;}' "$0"; exit 0 ;; esac
if [ -z "${DISPLAY:-}" ] && [ -z "${ZEKRA_BENCH_IN_XVFB:-}" ]; then
    export ZEKRA_BENCH_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=SCRIPTDIR/bench-common.sh
. "$here/scripts/bench-common.sh"
args=("${1:-5}" "${@:2}")

echo "== this tree: $here"
ZEKRA_TEST_SOURCE_DIR="$here/tests" bench_run zekra_bench_large_page "${args[@]}"

if [ -n "${BASE_BUILD_DIR:-}" ]; then
    base_source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$BASE_BUILD_DIR/CMakeCache.txt")
    if [ -z "$base_source" ] || [ ! -d "$base_source/tests/benchmarks" ]; then
        echo "BASE_BUILD_DIR ($BASE_BUILD_DIR) is not a configured build tree" >&2
        exit 1
    fi
    source_file=tests/benchmarks/zekra_bench_large_page.cpp
    if ! cmp -s "$here/$source_file" "$base_source/$source_file"; then
        cp "$here/$source_file" "$base_source/$source_file"
    fi
    echo
    echo "== base tree: $base_source"
    cmake "$BASE_BUILD_DIR" >/dev/null
    BENCH_BUILD_DIR="$BASE_BUILD_DIR" ZEKRA_TEST_SOURCE_DIR="$base_source/tests" \
        bench_run zekra_bench_large_page "${args[@]}"
fi
