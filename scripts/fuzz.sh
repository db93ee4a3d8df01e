#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer) in their own build tree and runs one
# of them for a bounded time. Not part of the normal build or of CI.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET]   (default 300; FUZZ_BUILD_DIR overrides build-fuzz)
# TARGET is "container" (the default: the core's container readers) or "thumbnail" (the
# thumbnailer's reader, seeded with the container seeds and a real document made by
# zekra_make_document from ZEKRA_MAKE_DOCUMENT, by default build/bin/zekra_make_document,
# when it is built).
# A crash leaves its input in <build>/artifacts/; replay it with
#   <build>/ZContainerFuzzer <build>/artifacts/crash-...   (or ZThumbnailReaderFuzzer)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds="${1:-300}"
target="${2:-container}"
build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"
case "$target" in
    container | thumbnail) ;;
    *)
        echo "fuzz.sh: unknown target '$target' (container or thumbnail)" >&2
        exit 2
        ;;
esac

bash "$here/scripts/install-deps.sh" clang libclang-rt-14-dev zlib1g-dev

cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++
ninja -C "$build"

if [ "$target" = thumbnail ]; then
    corpus="$build/corpus-thumbnail"
    artifacts="$build/artifacts-thumbnail"
    mkdir -p "$corpus" "$artifacts"
    "$build/ZContainerSeeds" "$corpus"
    maker="${ZEKRA_MAKE_DOCUMENT:-$here/build/bin/zekra_make_document}"
    if [ -x "$maker" ] && command -v xvfb-run > /dev/null; then
        ZEKRA_TEST_SOURCE_DIR="$here/tests" LC_ALL=C.UTF-8 \
            xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
            "$maker" --transparent "$corpus/document.zis" > /dev/null 2>&1 ||
            echo "fuzz.sh: no document made with $maker" >&2
    else
        echo "fuzz.sh: $maker is not built; seeding without a real document" >&2
    fi
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    "$build/ZThumbnailReaderFuzzer" "$corpus" \
        -max_total_time="$seconds" -max_len=65536 -timeout=30 -rss_limit_mb=4096 \
        -dict="$here/fuzz/container.dict" -artifact_prefix="$artifacts/" -print_final_stats=1
    exit 0
fi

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
