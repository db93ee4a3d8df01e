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
