#!/usr/bin/env bash
# Rewrites tests/test-costs.txt, the times by which CTest orders the tests (longest
# first), with the times of the tests CTest ran last in a build tree (BUILD_DIR, default build;
# its Testing/Temporary/LastTest.log). Tests that did not run keep their time. Run it after a
# full run of the suite when tests were added or their times changed much.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
log="${BUILD_DIR:-$here/build}/Testing/Temporary/LastTest.log"
if [ ! -s "$log" ]; then
    echo "update-test-costs: no CTest log in $log; run the suite first" >&2
    exit 1
fi
out="$here/tests/test-costs.txt"
touch "$out"
{
    echo "# Seconds each test took in a full run of the suite; CTest starts the tests longest first"
    echo "# by these, in a fresh build too (a time CTest measured itself does not replace them)."
    echo "# Written by scripts/update-test-costs.sh; a test missing here gets a default by its kind."
    # The log's lines "12/304 Testing: name" and, after the test's output, "Test time =   1.23 sec".
    awk 'FNR == NR { if ($0 !~ /^#/ && NF == 2) cost[$1] = $2; next }
         /^[0-9]+\/[0-9]+ Testing: / { name = $3 }
         /^Test time = / && name != "" { cost[name] = int($4 + 0.5); name = "" }
         END { for (n in cost) printf "%s %d\n", n, cost[n] }' "$out" "$log" | sort
} >"$out.new"
mv "$out.new" "$out"
echo "update-test-costs: $(grep -vc '^#' "$out") tests in $out"
