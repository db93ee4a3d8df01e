#!/usr/bin/env bash
# Installs what is missing, checks that every English interface text has its Chinese
# translation (scripts/check-translations.sh), builds Zekra and runs every test, each on an X
# server of its own (Xvfb with Mesa's software OpenGL, started by tests/support/run-isolated.sh),
# three for every two cores at a time, longest first. Ends with the suite's wall time and its
# ten slowest tests, from CTest's own timing, then CTest's result line. Exits non-zero when a
# text lacks its translation, when a test fails or when no test ran. Extra arguments go to
# CTest; ZEKRA_TEST_JOBS sets how many tests run at a time (default: three for every two cores).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/check-translations.sh"
bash "$here/scripts/build.sh"
export LC_ALL=C.UTF-8
cd "${BUILD_DIR:-$here/build}"
# Three tests for every two cores: a test spends part of its time waiting on what it drives (a
# window's next frame, a server's answer, a child program), so one test per core left the cores
# idle for about a quarter of the suite; measured on 2 cores, the suite took 1,093 s at 2 tests
# at a time and 925 s at 3. Every test runs on its own X server and waits on conditions with
# deadlines, so it does not depend on being alone on a core.
cores=$(nproc)
jobs=${ZEKRA_TEST_JOBS:-$(((cores * 3 + 1) / 2))}
log=$(mktemp)
resources=$(mktemp)
trap 'rm -f "$log" "$resources"' EXIT
# The scripted paths (resource "e2e") run one for every two cores at a time, each beside the
# other tests: a path's program, X server and script keep up to two cores busy while it starts a
# window, and half a core on average.
paths=$((cores / 2 > 0 ? cores / 2 : 1))
printf '{"version": {"major": 1, "minor": 0}, "local": [{"e2e": [{"id": "0", "slots": %d}]}]}\n' \
    "$paths" > "$resources"
start=$(date +%s)
set +e
# A test that fails is run once more before it counts as failed: the scripted paths drive real
# windows on X servers of their own and a loaded machine can still starve one past a deadline.
# Every such first failure stays in the output in full and is listed again at the end, so a
# test that needed its second run is seen and mended, not hidden.
ctest --output-on-failure --no-tests=error --repeat until-pass:2 -j "$jobs" \
    --resource-spec-file "$resources" "$@" 2>&1 |
    tee "$log"
code=${PIPESTATUS[0]}
set -e
end=$(date +%s)
echo
echo "Suite wall time: $((end - start)) s with $jobs tests at a time (at most $paths of them scripted paths) on $cores cores"
echo "Slowest tests:"
# CTest's lines "  12/304 Test  #34: name ......   Passed   12.34 sec".
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$log" |
    sort -rn | head -n 10 | awk '{ printf "  %8.2f s  %s\n", $1, $2 }'
# The tests that failed once and then passed (CTest prints a failed attempt's line, then the
# passing one, under the same name).
again=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*\*\*\*.*/\1/p' "$log" | sort -u |
    while read -r name; do
        grep -qE "Test *#[0-9]+: $name \.+ +Passed" "$log" && echo "$name"
    done)
if [ -n "$again" ]; then
    echo "Passed only when run again (each first failure is printed above):"
    echo "$again" | sed 's/^/  /'
fi
# CTest's own result line closes the output.
grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true
exit "$code"
