#!/usr/bin/env bash
# Compiles and links every fuzz target (fuzz/) with clang, without running any, so that a change
# of the core's interfaces that breaks a fuzzer fails the test run that calls this script (the
# CTest test "fuzz_targets_build") instead of going unseen until someone fuzzes.
# Usage: scripts/fuzz-compile.sh CORE_BUILD_DIR OUTPUT_DIR
# CORE_BUILD_DIR is a build tree of the program whose core library (bin/libZekraCore.so) is
# built: the document fuzzer is compiled with libFuzzer and the sanitizers and linked against
# that library as it is, not against a core built again with clang's instrumentation (which
# scripts/fuzz.sh builds for a real run). The container and thumbnail fuzzers compile their few
# sources themselves. Nothing is run, so the targets are built unoptimised and without debug
# information (ZEKRA_FUZZ_COMPILE_CHECK). OUTPUT_DIR is the fuzzers' own build tree; ccache is
# used when present.
set -euo pipefail
if [ "$#" -ne 2 ]; then
    echo "usage: fuzz-compile.sh CORE_BUILD_DIR OUTPUT_DIR" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")/.." && pwd)
core=$(cd "$1" && pwd)
out="$2"
if ! command -v clang++ > /dev/null; then
    echo "fuzz-compile.sh: clang++ is missing (scripts/install-deps.sh installs clang)" >&2
    exit 1
fi
if [ ! -f "$core/bin/libZekraCore.so" ]; then
    echo "fuzz-compile.sh: $core/bin/libZekraCore.so is not built" >&2
    exit 1
fi
launcher=()
if command -v ccache > /dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
start=$(date +%s)
cmake -S "$here/fuzz" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    "-DZEKRA_FUZZ_CORE_BUILD=$core" -DZEKRA_FUZZ_COMPILE_CHECK=ON > /dev/null
ninja -C "$out" ${FUZZ_COMPILE_JOBS:+-j "$FUZZ_COMPILE_JOBS"} \
    ZContainerFuzzer ZContainerSeeds ZThumbnailReaderFuzzer ZDocumentFuzzer
echo "fuzz-compile.sh: the fuzz targets compiled and linked in $(($(date +%s) - start)) s"
