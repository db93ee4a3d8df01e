#!/usr/bin/env bash
# Benchmark of the container codec against zip and unzip (run by hand; not a test, not run by
# CI). Builds the benchmark program in its own build tree and runs it twice: first on the
# machine as it is ("quiet": other people's work still counts, the load average is printed),
# then with BENCH_LOAD busy processes of its own beside the timed rounds ("loaded"). Each run
# generates three document folders (a workday one of about 49 MB in about 400 files; an
# everyday one of about 40 MB; one with four 5.7 MB pictures, sixteen JPEG photos and a 5 MB
# index) and prints for each, as medians of RUNS rounds after a warm-up, pack against
# "zip -6 -r" (target at most 0.5 from 6 cores) and unpack against "unzip -o" (target at most
# 1.0) as whole processes, each pair timed in the same round, with their CPU times; a pack with
# one worker; whether the container equals a single-worker pack and the files come back
# unchanged; and the peak memory of each against the codec's stated bound.
# With BENCH_BEFORE_REV, the container program of that commit is built too (from "git archive"
# into its own build tree) and timed in the same rounds, for before and after in one run.
# Usage: scripts/bench-container.sh [RUNS]   (default 7)
#   BENCH_LOAD       busy processes in the loaded run (default: one per core; 0 skips that run)
#   BENCH_ONLY       one folder only: workday, document or large-pictures
#   BENCH_BEFORE_REV a commit whose container program is timed beside this one's
#   BENCH_BUILD_DIR  the build tree (default build-bench), BENCH_JOBS its build jobs (all cores)
set -euo pipefail
case "${1:-}" in --help | -h) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p;}' "$0"; exit 0 ;; esac
here=$(cd "$(dirname "$0")/.." && pwd)
runs="${1:-7}"
build="${BENCH_BUILD_DIR:-$here/build-bench}"
load="${BENCH_LOAD:-$(nproc)}"
jobs="${BENCH_JOBS:-$(nproc)}"

for tool in zip unzip; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench-container: $tool is needed (apt-get install zip unzip)" >&2
        exit 1
    fi
done

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target zekra_bench_container -j"$jobs"

options=()
if [ -n "${BENCH_ONLY:-}" ]; then
    options+=(--only "$BENCH_ONLY")
fi
if [ -n "${BENCH_BEFORE_REV:-}" ]; then
    before="$build-before"
    rev=$(git -C "$here" rev-parse --verify "$BENCH_BEFORE_REV^{commit}")
    if [ "$(cat "$before/rev" 2>/dev/null)" != "$rev" ]; then
        rm -rf "$before/src"
        mkdir -p "$before/src"
        git -C "$here" archive "$rev" | tar -x -C "$before/src"
        # Configuring looks for the npm packages that scripts/install-deps.sh put here.
        if [ -d "$here/node_modules" ]; then
            ln -s "$here/node_modules" "$before/src/node_modules"
        fi
        echo "$rev" >"$before/rev"
    fi
    if [ ! -f "$before/build/CMakeCache.txt" ]; then
        cmake -S "$before/src" -B "$before/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$before/build" --target zekra_container -j"$jobs"
    options+=(--before "$before/build/bin/zekra_container")
    echo "earlier container program: commit $rev"
fi

. "$here/scripts/bench-common.sh"
echo "machine: $(nproc) cores; $(uptime)"
echo "== quiet: the machine as it is, no load of our own"
QT_QPA_PLATFORM=offscreen bench_program "$build/bin/zekra_bench_container" "${options[@]}" "$runs"
if [ "$load" -gt 0 ]; then
    echo "== loaded: $load busy processes of our own beside the timed rounds"
    QT_QPA_PLATFORM=offscreen bench_program "$build/bin/zekra_bench_container" --load "$load" \
        "${options[@]}" "$runs"
fi
echo "after: $(uptime)"
