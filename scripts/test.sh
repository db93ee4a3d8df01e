#!/usr/bin/env bash
# Installs what is missing, checks that every English interface text has its Chinese
# translation (scripts/check-translations.sh), builds Zekra and runs every test, each on an X
# server of its own (Xvfb with Mesa's software OpenGL, started by tests/support/run-isolated.sh),
# one per core at a time, longest first. Ends with the suite's wall time and its ten slowest
# tests, from CTest's own timing, then CTest's result line. Exits non-zero when a text lacks its
# translation, when a test fails or when no test ran. Extra arguments go to CTest;
# ZEKRA_TEST_JOBS sets how many tests run at a time (default: one per core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/check-translations.sh"
bash "$here/scripts/build.sh"
export LC_ALL=C.UTF-8
cd "${BUILD_DIR:-$here/build}"
# One test per core: every test runs on its own X server, but several timing checks (a server's
# deadlines, a start-up mask's timer) and scripted paths still fail now and then when three
# tests share a core, so a higher count stays the caller's choice (ZEKRA_TEST_JOBS).
cores=$(nproc)
jobs=${ZEKRA_TEST_JOBS:-$cores}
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
