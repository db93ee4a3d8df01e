#!/usr/bin/env bash
# Benchmarks of the raster canvas (run by hand; not tests, not run by CI). Each builds its
# benchmark program in its own build tree and runs it.
#
# scripts/bench-canvas.sh [RUNS]
#   The brushes: on a 4000 x 4000 raster it prints the dabs per second of the paint brush at
#   sizes 10, 30, 100 and 200 and of the eraser and the smear at 30, each with the cost of the
#   stroke's history step and beside a bare QPainter::drawImage of the same dab at the same
#   places, as the best of RUNS runs (default 3).
# scripts/bench-canvas.sh idle [SECONDS]
#   The idle cost: a 4000 x 4000 canvas in a shown window (on a private Xvfb with Mesa's
#   software OpenGL) left alone for SECONDS (default 10) outside edit mode, in the editor
#   without and with a selection (once its outline holds still), and the cost of the outline's
#   crawl in the seconds after a pointer move; prints the CPU share of one core and the frames
#   drawn in each state, and the CPU time of one repaint of the canvas outside edit mode.
#
# BENCH_BUILD_DIR overrides build-bench, BENCH_JOBS the build jobs (all cores by default).
set -euo pipefail
case "${1:-}" in --help | -h) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p;}' "$0"; exit 0 ;; esac
# shellcheck source=SCRIPTDIR/bench-common.sh
. "$(dirname "$0")/bench-common.sh"
case "${1:-}" in
idle)
    xvfb-run -a -s '-screen 0 1280x1024x24 -nolisten tcp' bash "$0" idle-on-display "${2:-10}"
    ;;
idle-on-display)
    # The idle benchmark on the display already set (the step above starts it).
    QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 bench_run zekra_bench_canvas_idle "${2:-10}"
    ;;
*)
    bench_run zekra_bench_canvas "${1:-3}"
    ;;
esac
