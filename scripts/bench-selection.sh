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
here=$(cd "$(dirname "$0")/.." && pwd)
runs="${1:-3}"
build="${BENCH_BUILD_DIR:-$here/build-bench}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target zekra_bench_selection -j"${BENCH_JOBS:-$(nproc)}"

echo "machine: $(nproc) cores; $(uptime)"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/bin/zekra_bench_selection" "$runs"
echo "after: $(uptime)"
