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
    QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" bench_program "$build/bin/$target" "$@"
    echo "after: $(uptime)"
}

# Runs a program and waits for it; SIGINT and SIGTERM sent to the script are passed on to it (a
# program started in the background of a script would not see a terminal's Ctrl+C otherwise),
# and the script waits until the program has removed its files and ended.
bench_program() {
    "$@" &
    local child=$! status=0
    trap 'kill -INT "$child" 2>/dev/null || true' INT
    trap 'kill -TERM "$child" 2>/dev/null || true' TERM
    wait "$child" || status=$?
    while kill -0 "$child" 2>/dev/null; do
        wait "$child" || status=$?
    done
    trap - INT TERM
    return "$status"
}
