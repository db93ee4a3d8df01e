#!/usr/bin/env bash
# Benchmark of the geodata raster import against gdal-bin's gdalwarp (run by hand; not a test,
# not run by CI; gdal-bin is no dependency of the program and is installed here when missing).
# Builds the benchmark program in its own build tree and runs it: it writes a 4000 x 4000 RGB
# GeoTIFF in EPSG:4326 and reprojects it into UTM zone 33N, and prints, as medians of RUNS runs
# after a warm-up, the whole import (translateGeoImage) and its warp (warpImg) against gdalwarp
# with the same options, with the ratios; then the largest RGB difference and the number of
# pixels differing by more than 1 DN between the import's PNG (where opaque) and gdalwarp's
# output, and whether their geotransforms agree.
# Usage: scripts/bench-geodata.sh [RUNS]   (default 5; BENCH_BUILD_DIR overrides build-bench,
#        BENCH_JOBS the build jobs, all cores by default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
runs="${1:-5}"
build="${BENCH_BUILD_DIR:-$here/build-bench}"

if ! command -v gdalwarp >/dev/null; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        SUDO="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends gdal-bin
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target zekra_bench_geodata -j"${BENCH_JOBS:-$(nproc)}"

echo "machine: $(nproc) cores; $(uptime)"
"$build/bin/zekra_bench_geodata" "$runs" "$(command -v gdalwarp)"
echo "after: $(uptime)"
