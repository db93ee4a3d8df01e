#!/usr/bin/env bash
# Benchmark of the canvas selections (run by hand; not a test, not run by CI). Builds the
# benchmark program in its own build tree and runs it: it prints a magic wand click (fill and
# outline) on 4000 x 4000 rasters (a large smooth region, a noisy raster) beside OpenCV's
# cv::floodFill and cv::findContours on the same raster, the colour-region computation of one
# press on 2000 x 2000 rasters beside OpenCV, the longest GUI-thread stall during a wand click
# and a colour-region drag through an editor, and pathToPixelRegion of selections of many
# pieces, each as the best of RUNS runs.
# Usage: scripts/bench-selection.sh [RUNS]   (default 3; BENCH_BUILD_DIR overrides build-bench,
#        BENCH_JOBS the build jobs, all cores by default)
set -euo pipefail
case "${1:-}" in --help | -h) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p;}' "$0"; exit 0 ;; esac
# shellcheck source=SCRIPTDIR/bench-common.sh
. "$(dirname "$0")/bench-common.sh"
bench_run zekra_bench_selection "${1:-3}"
