#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer) in their own build tree and runs one
# of them for a bounded time. Not part of the normal build; the test run only compiles and links
# them (scripts/fuzz-compile.sh).
# Usage: scripts/fuzz.sh [SECONDS] [TARGET]   (default 300; FUZZ_BUILD_DIR overrides build-fuzz)
# TARGET is "container" (the default: the core's container readers), "thumbnail" (the
# thumbnailer's reader, seeded with the container seeds and a real document made by
# zekra_make_document from ZEKRA_MAKE_DOCUMENT, by default build/bin/zekra_make_document,
# when it is built) or "document" (the document loader on a core started without a window,
# seeded with the indexes of documents the core makes and of zekra_make_document's
# document). The document fuzzer needs the whole core: it is built with clang, libFuzzer's
# coverage counters and the address and undefined-behaviour sanitizers in <build>/core-clang
# (long: the whole core library; FUZZ_JOBS caps its parallel jobs), or taken from
# FUZZ_CORE_BUILD, a tree of the core built so.
# A crash leaves its input in <build>/artifacts/; replay it with
#   <build>/ZContainerFuzzer <build>/artifacts/crash-...   (or ZThumbnailReaderFuzzer,
#   ZDocumentFuzzer with <build>/artifacts-document/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds="${1:-300}"
target="${2:-container}"
build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"
case "$target" in
    container | thumbnail | document) ;;
    *)
        echo "fuzz.sh: unknown target '$target' (container, thumbnail or document)" >&2
        exit 2
        ;;
esac

bash "$here/scripts/install-deps.sh" clang libclang-rt-14-dev zlib1g-dev

if [ "$target" = document ]; then
    core="${FUZZ_CORE_BUILD:-}"
    if [ -z "$core" ]; then
        core="$build/core-clang"
        # Only the core library is built here. Qt 5's constexpr QLatin1String counts with
        # strlen, which clang does not fold in a constant expression: the forced header gives
        # it a constexpr one.
        CC=clang CXX=clang++ cmake -S "$here" -B "$core" -G Ninja -DZEKRA_BUILD_TESTS=OFF \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -include $here/fuzz/clang-constexpr-strlen.h" \
            "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
        ninja -C "$core" ${FUZZ_JOBS:+-j "$FUZZ_JOBS"} ZekraCore
    fi
    cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
        "-DZEKRA_FUZZ_CORE_BUILD=$(cd "$core" && pwd)"
    ninja -C "$build" ZDocumentFuzzer
    corpus="$build/corpus-document"
    artifacts="$build/artifacts-document"
    mkdir -p "$corpus" "$artifacts"
    maker="${ZEKRA_MAKE_DOCUMENT:-$here/build/bin/zekra_make_document}"
    if [ -x "$maker" ] && command -v xvfb-run > /dev/null; then
        made=$(mktemp -d)
        ZEKRA_TEST_SOURCE_DIR="$here/tests" LC_ALL=C.UTF-8 \
            xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
            "$maker" "$made/document.zis" > /dev/null 2>&1 &&
            python3 "$here/fuzz/container_index.py" "$made/document.zis" "$corpus/made-document.json" ||
            echo "fuzz.sh: no document made with $maker" >&2
        rm -rf "$made"
    fi
    export ZEKRA_FUZZ_SEEDS="$corpus"
    export LC_ALL=C.UTF-8
    # No leak check: the QML engine and Qt's caches keep allocations for the life of the
    # process, which the check would take for leaks of an input.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:allocator_may_return_null=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    # The deadline of one input is above the longest load the loader's limits allow: a document
    # at the page limit (5,000 empty pages, a 20 KB index; the QML engine makes each page's
    # background) opens and saves in about 70 s on this instrumented core on a busy machine, a
    # thousand pages in 14 s, so a 60 s deadline reported bounded work as a hang.
    "$build/ZDocumentFuzzer" "$corpus" \
        -max_total_time="$seconds" -max_len=262144 -timeout=180 -rss_limit_mb=6144 \
        -malloc_limit_mb=3072 -artifact_prefix="$artifacts/" -print_final_stats=1
    exit 0
fi

cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++
ninja -C "$build" ZContainerFuzzer ZContainerSeeds ZThumbnailReaderFuzzer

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
