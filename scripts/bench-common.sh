# shellcheck shell=bash
# What the benchmark scripts share; they source this file, which is not run by itself.
#
# bench_run TARGET RUNS [ARGS...]
#   Configures the benchmark build tree when it has no cache yet (BENCH_BUILD_DIR, default
#   build-bench at the top of the tree; RelWithDebInfo), builds TARGET there with BENCH_JOBS
#   jobs (all cores by default) and runs bin/TARGET RUNS ARGS... on the offscreen platform
#   unless QT_QPA_PLATFORM names another, between two lines with the machine's load.
bench_run() {
    local target=$1
    shift
    local here build
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    build="${BENCH_BUILD_DIR:-$here/build-bench}"
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$build" --target "$target" -j"${BENCH_JOBS:-$(nproc)}"

    echo "machine: $(nproc) cores; $(uptime)"
    QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$build/bin/$target" "$@"
    echo "after: $(uptime)"
}
