#!/usr/bin/env bash
# Benchmark of the canvas selections (run by hand; not a test, not run by CI). Builds the
# benchmark program in its own build tree and runs it: it prints the magic wand's fill and
# mask outline on 4000 x 4000 rasters (a large smooth region, a noisy raster) beside OpenCV's
# cv::floodFill and cv::findContours on the same raster, one press of the colour-region brush
# on 2000 x 2000 rasters through an editor, and pathToPixelRegion of selections of many
# pieces, each as the best of RUNS runs.
# Usage: scripts/bench-selection.sh [RUNS]   (default 3; BENCH_BUILD_DIR overrides build-bench,
#        BENCH_JOBS the build jobs, all cores by default)
set -euo pipefail
# shellcheck source=SCRIPTDIR/bench-common.sh
. "$(dirname "$0")/bench-common.sh"
bench_run zekra_bench_selection "${1:-3}"
