#!/usr/bin/env bash
# Benchmark of the canvas brushes (run by hand; not a test, not run by CI). Builds the
# benchmark program in its own build tree and runs it: on a 4000 x 4000 raster it prints the
# dabs per second of the paint brush at sizes 10, 30, 100 and 200 and of the eraser and the
# smear at 30, each with the cost of the stroke's history step and beside a bare
# QPainter::drawImage of the same dab at the same places, as the best of RUNS runs.
# Usage: scripts/bench-canvas.sh [RUNS]   (default 3; BENCH_BUILD_DIR overrides build-bench,
#        BENCH_JOBS the build jobs, all cores by default)
set -euo pipefail
# shellcheck source=SCRIPTDIR/bench-common.sh
. "$(dirname "$0")/bench-common.sh"
bench_run zekra_bench_canvas "${1:-3}"
