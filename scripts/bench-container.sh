#!/usr/bin/env bash
# Benchmark of the container codec against zip and unzip (run by hand; not a test, not run by
# CI). Builds the benchmark program in its own build tree and runs it: it generates two
# document folders (an everyday one of about 40 MB; one with four 5.7 MB pictures, sixteen
# JPEG photos and a 5 MB index) and prints for each, as medians of RUNS runs after a warm-up,
# the ratios pack / "zip -6 -r" (with the workers the machine offers; target at most 0.5 from
# 6 cores) and unpack / "unzip -o" (target at most 1.0), whether the container equals a
# single-worker pack, and the peak memory of each against the codec's stated bound.
# Usage: scripts/bench-container.sh [RUNS]   (default 5; BENCH_BUILD_DIR overrides build-bench,
#        BENCH_JOBS the build jobs, all cores by default)
set -euo pipefail
case "${1:-}" in --help | -h) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p;}' "$0"; exit 0 ;; esac
here=$(cd "$(dirname "$0")/.." && pwd)
runs="${1:-5}"
build="${BENCH_BUILD_DIR:-$here/build-bench}"

for tool in zip unzip; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench-container: $tool is needed (apt-get install zip unzip)" >&2
        exit 1
    fi
done

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target zekra_bench_container -j"${BENCH_JOBS:-$(nproc)}"

echo "machine: $(nproc) cores; $(uptime)"
. "$here/scripts/bench-common.sh"
QT_QPA_PLATFORM=offscreen bench_program "$build/bin/zekra_bench_container" "$runs"
echo "after: $(uptime)"
