#!/bin/sh
# Runs one test with its own fresh HOME, TMPDIR and XDG folders so no test touches the
# user's files or another test's files. Usage: run-isolated.sh ENVDIR PROGRAM [ARGS...]
#
# Under an X display (the test command runs inside xvfb-run) the test also gets an X server
# of its own when Xvfb is installed: without a window manager every window opens at the
# top left, so the program's main window in one test would cover another test's window,
# and Qt Quick renders nothing (grabs never answer) in a window that is fully covered.
# ZEKRA_SHARED_DISPLAY=1 keeps the display the test was given.
set -e
envdir="$1"
shift
rm -rf "$envdir"
mkdir -p "$envdir/home" "$envdir/tmp" "$envdir/config" "$envdir/data" "$envdir/cache" "$envdir/runtime"
chmod 700 "$envdir/runtime" "$envdir/tmp"
export HOME="$envdir/home" TMPDIR="$envdir/tmp" XDG_CONFIG_HOME="$envdir/config" \
    XDG_DATA_HOME="$envdir/data" XDG_CACHE_HOME="$envdir/cache" XDG_RUNTIME_DIR="$envdir/runtime"
cd "$envdir"

if [ -z "$DISPLAY" ] || [ -n "$ZEKRA_SHARED_DISPLAY" ] || ! command -v Xvfb >/dev/null 2>&1; then
    exec "$@"
fi

# Xvfb picks a free display number itself and writes it to the descriptor named by -displayfd,
# so tests that start at the same moment never race for a number.
displayfile="$envdir/display"
: >"$displayfile"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >"$envdir/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
trap 'exit 143' TERM INT HUP
tries=0
while [ ! -s "$displayfile" ] || ! grep -q '^[0-9][0-9]*$' "$displayfile"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        echo "run-isolated: the test's own Xvfb did not start; see $envdir/xvfb.log" >&2
        exit 1
    fi
    sleep 0.05
done
export DISPLAY=":$(cat "$displayfile")"
unset XAUTHORITY
status=0
"$@" || status=$?
exit "$status"
