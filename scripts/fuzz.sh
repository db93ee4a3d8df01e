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

PACKAGES=(clang libclang-rt-14-dev cmake ninja-build qtbase5-dev zlib1g-dev)
missing=()
for p in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    if [ "$status" != "install ok installed" ]; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "fuzz: installing ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        SUDO="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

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
