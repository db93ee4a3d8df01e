#!/usr/bin/env bash
# Installs what is missing, checks that every English interface text has its Chinese
# translation (scripts/check-translations.sh), builds Zekra and runs every test, each on an X
# server of its own (Xvfb with Mesa's software OpenGL, started by tests/support/run-isolated.sh),
# two for every core at a time, longest first. Ends with the suite's wall time and its
# ten slowest tests, from CTest's own timing, the processor time of the build and of the suite
# and the ten tests that took the most of it, then CTest's result line. Exits non-zero when a
# text lacks its translation, when a test fails or when no test ran. Extra arguments go to
# CTest; ZEKRA_TEST_JOBS sets how many tests run at a time (default: two for every core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
times_file=$(mktemp)
# Processor seconds (user and system) in a file written by the shell builtin times: its second
# line, what the shell's children used, given with FORMAT (printf).
cpu_seconds() {
    sed -n 2p "$1" | awk -v format="$2" '{
        total = 0
        for (i = 1; i <= 2; i++) {
            split($i, part, "m")
            sub("s", "", part[2])
            total += part[1] * 60 + part[2]
        }
        printf format, total
    }'
}
# Processor seconds of everything this script has waited for so far. times runs in this shell:
# in a subshell it would not count this shell's children.
children_cpu() {
    cpu_seconds "$times_file" "%.0f"
}
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/check-translations.sh"
times >"$times_file"
build_cpu_start=$(children_cpu)
build_start=$(date +%s)
bash "$here/scripts/build.sh"
times >"$times_file"
build_cpu=$(($(children_cpu) - build_cpu_start))
build_wall=$(($(date +%s) - build_start))
export LC_ALL=C.UTF-8
build_dir=$(cd "${BUILD_DIR:-$here/build}" && pwd)
cd "$build_dir"
# Two tests for every core: a test spends part of its time waiting on what it drives (a
# window's next frame, a server's answer, a child program), so one test per core left the cores
# idle for about a quarter of the suite. The scripts' deadlines are twice their idle-machine
# length (ZEKRA_TEST_DEADLINE_SCALE), which covers twice as many tests as cores. Every test runs
# on its own X server and waits on conditions with deadlines, so it does not depend on being
# alone on a core.
cores=$(nproc)
jobs=${ZEKRA_TEST_JOBS:-$((cores * 2))}
log=$(mktemp)
resources=$(mktemp)
trap 'rm -f "$log" "$resources" "$times_file"' EXIT
# The scripted paths (resource "e2e") run one more than there are cores at a time, each beside
# the other tests: a path's program, X server and script keep up to two cores busy while it
# starts a window, but a quarter of a core on average, as they mostly wait for the program's
# answers. With one path for every core they set at least 425 s of the suite on 2 cores (two at
# a time). At least one test slot stays with the other tests, which keep the cores busy beside
# the paths.
paths=$((cores + 1))
[ "$paths" -lt "$jobs" ] || paths=$((jobs - 1))
[ "$paths" -ge 1 ] || paths=1
printf '{"version": {"major": 1, "minor": 0}, "local": [{"e2e": [{"id": "0", "slots": %d}]}]}\n' \
    "$paths" > "$resources"
times >"$times_file"
suite_cpu_start=$(children_cpu)
start=$(date +%s)
set +e
# Every test runs once. Only the scripted paths (label "e2e"), which drive real windows on X
# servers of their own, may run a second time when they failed: a loaded machine can still starve
# one past a deadline. Each first failure stays in the output in full and every path that needed
# its second run is listed at the end, as a fault still to find. Any other failure fails the suite.
ctest --output-on-failure --no-tests=error -j "$jobs" \
    --resource-spec-file "$resources" "$@" 2>&1 |
    tee "$log"
code=${PIPESTATUS[0]}
again=""
if [ "$code" -ne 0 ]; then
    failed=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*\*\*\*.*/\1/p' "$log" | sort -u)
    others=$(echo "$failed" | grep -v '^e2e_' | grep -v '^$' || true)
    if [ -n "$failed" ] && [ -z "$others" ]; then
        echo
        echo "Running the failed scripted paths once more:"
        ctest --output-on-failure --rerun-failed -j "$jobs" \
            --resource-spec-file "$resources" 2>&1 | tee -a "$log"
        code=${PIPESTATUS[0]}
        [ "$code" -eq 0 ] && again=$failed
    fi
fi

set -e
end=$(date +%s)
times >"$times_file"
suite_cpu=$(($(children_cpu) - suite_cpu_start))
echo
echo "Suite wall time: $((end - start)) s with $jobs tests at a time (at most $paths of them scripted paths) on $cores cores"
echo "Slowest tests:"
# CTest's lines "  12/304 Test  #34: name ......   Passed   12.34 sec".
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$log" |
    sort -rn | head -n 10 | awk '{ printf "  %8.2f s  %s\n", $1, $2 }'
# Processor time, the measure that decides how long a machine with few cores takes: the build's
# and the suite's (every process they waited for; a server started as a daemon, such as the
# PostgreSQL of the store's tests, is not counted), and per test what the test and its X server
# used (tests/support/run-isolated.sh writes it into the test's folder).
echo "Processor time: build $build_cpu s in $build_wall s, suite $suite_cpu s in $((end - start)) s"
echo "Tests that took the most processor time (user and system):"
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*/\1/p' "$log" | sort -u |
    while read -r name; do
        file="$build_dir/testenv/$name/cpu-seconds"
        [ -f "$file" ] || continue
        echo "$(cpu_seconds "$file" "%.2f") $name"
    done | sort -rn | head -n 10 | awk '{ printf "  %8.2f s  %s\n", $1, $2 }'
if [ -n "$again" ]; then
    echo "Passed only when run again (each first failure is printed above):"
    echo "$again" | sed 's/^/  /'
fi
# CTest's own result line of the whole suite closes the output; when scripted paths passed on
# their second run, a line counting the whole suite after that run closes it instead.
first=$(grep -E '^[0-9]+% tests passed' "$log" | head -n 1 || true)
if [ -n "$again" ]; then
    total=$(echo "$first" | sed -n 's/.* out of \([0-9]*\).*/\1/p')
    echo "$first"
    echo "Suite: $total passed, 0 failed"
else
    echo "$first"
fi
exit "$code"
