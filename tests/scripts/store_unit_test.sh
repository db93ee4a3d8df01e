#!/usr/bin/env bash
# Checks the shipped systemd unit of the store server with systemd-analyze verify, which reads
# unit files without a running systemd: every key and value must parse and the program it
# starts must exist. The unit's /usr/local/bin program is replaced by the built one. Any
# message counts as a failure, since systemd-analyze exits 0 on keys it ignores.
# Usage: store_unit_test.sh UNIT_FILE SERVER_PROGRAM
set -euo pipefail
unit=$1
program=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check() {
    # The instance name is the port, as the unit is enabled.
    local file=$work/zekra-store-server@51018.service
    sed "s#/usr/local/bin/zekra-store-server#$program#" "$1" >"$file"
    systemd-analyze verify --man=no "$file" 2>&1 | sed "s#^#  #"
}

messages=$(check "$unit")
if [ -n "$messages" ]; then
    echo "FAIL: systemd-analyze verify reports on the shipped unit:"
    echo "$messages"
    exit 1
fi
# The same check finds a misspelt key and a wrong value, so a silent run above means the unit
# was read, not skipped.
sed -e 's/^Restart=always/Restart=allways/' -e 's/^RestartSec=/RestrtSec=/' "$unit" >"$work/broken"
broken=$(check "$work/broken")
if ! grep -q 'allways' <<<"$broken" || ! grep -q 'RestrtSec' <<<"$broken"; then
    echo "FAIL: systemd-analyze verify did not report a broken copy of the unit:"
    echo "$broken"
    exit 1
fi
echo "PASS: the store server's unit verifies"
