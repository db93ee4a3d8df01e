#!/usr/bin/env bash
# Installs what is missing, checks that every English interface text has its Chinese
# translation (scripts/check-translations.sh), builds Zekra and runs every test, each on an X
# server of its own (Xvfb with Mesa's software OpenGL, started by tests/support/run-isolated.sh),
# several per core at a time, longest first. Ends with the suite's wall time and its ten slowest
# tests, from CTest's own timing, then CTest's result line. Exits non-zero when a text lacks its
# translation, when a test fails or when no test ran. Extra arguments go to CTest;
# ZEKRA_TEST_JOBS sets how many tests run at a time (default: three per core, fewer when the
# memory would not hold them).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/check-translations.sh"
bash "$here/scripts/build.sh"
export LC_ALL=C.UTF-8
cd "${BUILD_DIR:-$here/build}"
# Most of the suite's time is spent waiting, not computing: the scripted paths and the display
# tests wait for windows to be drawn, for child programs and servers, and on their deadlines.
# So three tests per core keep the cores busy where one per core left them mostly idle; every
# test runs on its own X server and waits on conditions, so it passes under that load. Each
# running test (with its X server) may hold up to ZEKRA_TEST_MEMORY_MB (default 600) of memory;
# no more tests run at a time than the available memory holds, and never fewer than the cores.
cores=$(nproc)
if [ -z "${ZEKRA_TEST_JOBS:-}" ]; then
    jobs=$((3 * cores))
    available_mb=$(awk '$1 == "MemAvailable:" { print int($2 / 1024) }' /proc/meminfo)
    fit=$((${available_mb:-0} / ${ZEKRA_TEST_MEMORY_MB:-600}))
    [ "$fit" -lt "$jobs" ] && jobs=$fit
    [ "$jobs" -lt "$cores" ] && jobs=$cores
else
    jobs=$ZEKRA_TEST_JOBS
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$(date +%s)
set +e
ctest --output-on-failure --no-tests=error -j "$jobs" "$@" 2>&1 | tee "$log"
code=${PIPESTATUS[0]}
set -e
end=$(date +%s)
echo
echo "Suite wall time: $((end - start)) s with $jobs tests at a time on $cores cores"
echo "Slowest tests:"
# CTest's lines "  12/304 Test  #34: name ......   Passed   12.34 sec".
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$log" |
    sort -rn | head -n 10 | awk '{ printf "  %8.2f s  %s\n", $1, $2 }'
# CTest's own result line closes the output.
grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true
exit "$code"
