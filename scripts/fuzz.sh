#!/usr/bin/env bash
# Builds the container fuzzer (clang, libFuzzer, AddressSanitizer) in its own build tree and
# runs it for a bounded time. Not part of the normal build or of CI.
# Usage: scripts/fuzz.sh [SECONDS]   (default 300; FUZZ_BUILD_DIR overrides build-fuzz)
# A crash leaves its input in <build>/artifacts/; replay it with
#   <build>/ZContainerFuzzer <build>/artifacts/crash-...
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds="${1:-300}"
build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"

bash "$here/scripts/install-deps.sh" clang libclang-rt-14-dev zlib1g-dev

cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++
ninja -C "$build"

corpus="$build/corpus"
artifacts="$build/artifacts"
mkdir -p "$corpus" "$artifacts"
"$build/ZContainerSeeds" "$corpus"

# The fuzzer unpacks every input into a scratch folder: a memory file system keeps that fast.
if [ -z "${FUZZ_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    FUZZ_TMPDIR=/dev/shm
fi
export TMPDIR="${FUZZ_TMPDIR:-${TMPDIR:-/tmp}}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
"$build/ZContainerFuzzer" "$corpus" \
    -max_total_time="$seconds" -max_len=65536 -timeout=30 -rss_limit_mb=4096 \
    -dict="$here/fuzz/container.dict" -artifact_prefix="$artifacts/" -print_final_stats=1
