#!/usr/bin/env bash
# Benchmark of the canvas brushes (run by hand; not a test, not run by CI). Builds the
# benchmark program in its own build tree and runs it: on a 4000 x 4000 raster it prints the
# dabs per second of the paint brush at sizes 10, 30, 100 and 200 and of the eraser and the
# smear at 30, each with the cost of the stroke's history step and beside a bare
# QPainter::drawImage of the same dab at the same places, as the best of RUNS runs.
# Usage: scripts/bench-canvas.sh [RUNS]   (default 3; BENCH_BUILD_DIR overrides build-bench,
#        BENCH_JOBS the build jobs, all cores by default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs="${1:-3}"
build="${BENCH_BUILD_DIR:-$here/build-bench}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target zekra_bench_canvas -j"${BENCH_JOBS:-$(nproc)}"

echo "machine: $(nproc) cores; $(uptime)"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/bin/zekra_bench_canvas" "$runs"
echo "after: $(uptime)"
