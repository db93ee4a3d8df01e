#!/usr/bin/env bash
# Checks that the core's rooms depend one way and that the house rules hold.
#
# Usage: scripts/check-structure.sh [--metrics | --list-upward] [TREE]
#   TREE  the source tree to check (default: this repository)
# The rooms (folders of ZekraCore/) stand in build order in cmake/room-order.txt; a source
# folder the table does not name fails. An include from a room into a later one fails unless
# cmake/room-exceptions.txt lists it, whatever its brackets; a listed exception that is no
# longer needed fails too, and the file's line count is pinned in check_structure.py, so that
# list only shrinks. An include named by a macro, a relative include climbing with "..", and a
# source declaring a function only higher rooms define fail; the dependencies by name
# (inherits("Z..."), literal invokeMethod names, SIGNAL(, context lookups by name) are pinned
# counts that only shrink. The house rules: no test keeps a private compare or pixel helper where
# tests/support has one, every template GUID of the core is written in
# ZekraCore/document/ZKnownTemplates.h, and every fixed wait of a test (qWait, qSleep, QThread
# and std sleeps, time.sleep, QML wait()) carries a comment of a few words saying what it
# proves. Prints each offender as "<path>:<line>: <reason>" and exits 1, or prints a summary
# and exits 0; exits 2 when the tree cannot be checked.
# --metrics adds the count of upward includes, the arrows between rooms, the exception count
# and the cycles of units: the largest across rooms, the largest within a room and the units in
# some cycle (check_structure.py says how they are counted); --list-upward prints today's
# upward includes in the exceptions file's form.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
flags=()
while [ $# -gt 0 ] && [ "${1#--}" != "$1" ]; do
    flags+=("$1")
    shift
done
tree=$(cd "${1:-$here/..}" 2> /dev/null && pwd) || {
    echo "check-structure: no folder ${1:-}" >&2
    exit 2
}
python=/usr/bin/python3
[ -x "$python" ] || python=python3
exec "$python" "$here/check_structure.py" "${flags[@]}" "$tree"
