#!/bin/sh
# Runs one test with its own fresh HOME, TMPDIR and XDG folders so no test touches the
# user's files or another test's files, and on an X server of its own (Xvfb, one 1280 x 1024
# screen at 24 bits, Mesa's software OpenGL) so that tests which activate windows, grab the
# pointer or read the screen run beside each other: no other test's window takes their focus
# or covers what they read. Usage: run-isolated.sh ENVDIR PROGRAM [ARGS...]
set -e
if [ "$#" -lt 2 ]; then
    echo "usage: run-isolated.sh ENVDIR PROGRAM [ARGS...]" >&2
    exit 2
fi
envdir="$1"
shift
# ENVDIR is emptied before each run, so only a folder this script made earlier (it carries the
# marker file, or the home and runtime folders of a run before the marker existed) is removed:
# a program or any other path given there by mistake is left alone.
marker=.zekra-test-folder
if [ -e "$envdir" ] || [ -L "$envdir" ]; then
    if [ ! -d "$envdir" ] || [ -L "$envdir" ] ||
        { [ ! -f "$envdir/$marker" ] && { [ ! -d "$envdir/home" ] || [ ! -d "$envdir/runtime" ]; }; }; then
        echo "run-isolated: $envdir is not a test folder made by this script; it is left as it is" >&2
        exit 2
    fi
    rm -rf "$envdir"
fi
mkdir -p "$envdir/home" "$envdir/tmp" "$envdir/config" "$envdir/data" "$envdir/cache" "$envdir/runtime"
: >"$envdir/$marker"
envdir=$(cd "$envdir" && pwd)
chmod 700 "$envdir/runtime" "$envdir/tmp"
export HOME="$envdir/home" TMPDIR="$envdir/tmp" XDG_CONFIG_HOME="$envdir/config" \
    XDG_DATA_HOME="$envdir/data" XDG_CACHE_HOME="$envdir/cache" XDG_RUNTIME_DIR="$envdir/runtime"
cd "$envdir"

# Mesa keeps the shaders it compiled for Qt Quick in one folder shared by all tests of this
# build (beside their own folders), so a test no longer compiles again the shaders every test
# before it compiled; a fresh cache per test cost up to a second of each display test. Sharing
# is safe with tests running at once: Mesa writes an entry to a temporary file under a lock and
# renames it into place, so a reader sees a whole entry or none, and it checks each entry's
# checksum and key before use. The shaders only depend on the driver and the shader text, so
# nothing a test checks depends on whether an entry came from the cache. A cache folder set by
# the caller is not used: the tests stay out of the user's folders.
export MESA_SHADER_CACHE_DIR="$(dirname "$envdir")/mesa-shader-cache"

# Xvfb picks a free display itself and writes its number to the pipe once it takes clients,
# so tests started at the same moment never race for a display number.
mkfifo "$envdir/xvfb.fifo"
# The server's own OpenGL only serves indirect rendering, which no test uses (clients draw with
# Mesa's software renderer in their own process), so it starts without llvmpipe's render
# threads: the same visuals, for about half the processor time of its start.
LP_NUM_THREADS=0 Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$envdir/xvfb.fifo" >"$envdir/xvfb.log" 2>&1 &
xvfb=$!
read -r number <"$envdir/xvfb.fifo" || true
rm -f "$envdir/xvfb.fifo"
if [ -z "$number" ]; then
    echo "run-isolated: Xvfb did not start:" >&2
    cat "$envdir/xvfb.log" >&2
    kill "$xvfb" 2>/dev/null || true
    exit 1
fi
export DISPLAY=":$number"
unset XAUTHORITY WAYLAND_DISPLAY

# The test runs in a process group of its own (setsid), so that stopping it also stops what it
# started (servers, child programs), and so that whatever it left running when it ended is
# stopped before the next test: a store server or program left behind by a failed or stopped
# test would otherwise keep a port and processor time for the rest of the suite.
test_pid=
# Whether the X server has ended (gone, or a zombie waiting to be reaped by the wait below).
xvfb_ended() {
    state=$(cut -d' ' -f3 "/proc/$xvfb/stat" 2>/dev/null) || return 0
    [ -z "$state" ] || [ "$state" = Z ]
}
stop() {
    [ -n "$test_pid" ] && kill -TERM "-$test_pid" 2>/dev/null
    # Xvfb can miss a SIGTERM that comes just as it goes to sleep, and then waits for clients
    # for ever (seen once in a few thousand runs): it is asked again every half second, and
    # killed after five, so a test that has ended always ends its run.
    kill "$xvfb" 2>/dev/null
    looks=0
    until xvfb_ended || [ "$looks" -ge 100 ]; do
        sleep 0.05
        looks=$((looks + 1))
        [ $((looks % 10)) -eq 0 ] && kill "$xvfb" 2>/dev/null
    done
    xvfb_ended || kill -KILL "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
}
trap 'stop; exit 143' TERM
trap 'stop; exit 130' INT
trap 'stop; exit 129' HUP

set +e
setsid -w "$@" &
test_pid=$!
wait "$test_pid"
code=$?
stop
# The processor time of this script and of what it waited for, the test and its X server
# (second line: user and system), which scripts/test.sh sums up to show where the suite's time
# goes. Written by the shell itself: in a pipeline, times would count a subshell's children.
# Not being able to write it changes nothing.
times >"$envdir/cpu-seconds" 2>/dev/null || true
exit "$code"
