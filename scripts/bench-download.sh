#!/usr/bin/env bash
# Benchmark of store package downloads (run by hand; not a test, not run by CI). Builds the
# benchmark program in its own build tree and runs it: it starts the store server on a loopback
# port, adds a 50 MiB package to its catalogue, and prints the time to download, check (size
# and MD5) and import it into a resource library, beside the time of `md5sum` on the same
# file, for each of RUNS runs and as best and median.
# Usage: scripts/bench-download.sh [RUNS]   (default 3; BENCH_BUILD_DIR overrides build-bench,
#        BENCH_JOBS the build jobs, all cores by default)
set -euo pipefail
case "${1:-}" in --help | -h) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p;}' "$0"; exit 0 ;; esac
# shellcheck source=SCRIPTDIR/bench-common.sh
. "$(dirname "$0")/bench-common.sh"
bench_run zekra_bench_download "${1:-3}"
