#!/bin/sh
# Runs one test with its own fresh HOME, TMPDIR and XDG folders so no test touches the
# user's files or another test's files. Usage: run-isolated.sh ENVDIR PROGRAM [ARGS...]
set -e
envdir="$1"
shift
rm -rf "$envdir"
mkdir -p "$envdir/home" "$envdir/tmp" "$envdir/config" "$envdir/data" "$envdir/cache" "$envdir/runtime"
chmod 700 "$envdir/runtime" "$envdir/tmp"
export HOME="$envdir/home" TMPDIR="$envdir/tmp" XDG_CONFIG_HOME="$envdir/config" \
    XDG_DATA_HOME="$envdir/data" XDG_CACHE_HOME="$envdir/cache" XDG_RUNTIME_DIR="$envdir/runtime"
cd "$envdir"
exec "$@"
