#!/usr/bin/env bash
# Benchmark of start-up (run by hand; not a test, not run by CI). Builds ZekraApp, the reference
# windows of the same Qt (zekra_bench_empty_window) and the container program (zekra_container)
# in the benchmark build tree, then prints, in one run:
# - ZekraApp's start against the floor window on the same Xvfb display: the same small Qt Quick
#   program showing one rectangle and one line of text ("zekra_bench_empty_window --text"), the
#   least any window that shows something costs, since its first frame waits for the OpenGL
#   driver to compile the shaders of a fill and of text. Two figures of ZekraApp: its main
#   window's first frame (target at most 1.2 times the floor's first frame) and the welcome
#   dialog drawn, the window a user can work in ("window complete": the work that waits for the
#   first frame has run and the windows it opened have drawn; target at most 1.4 times). Each
#   in two rows: every program with a fresh user folder (HOME, TMPDIR and XDG folders, so also
#   an empty shader cache) every time, as at a user's first start, and every program with a
#   user folder of its own kept from start to start, as at every later start. Medians of RUNS
#   starts each after one warm-up of each, interleaved (floor, ZekraApp, empty window) so that
#   all see the same load. The empty Qt Quick window, which draws nothing, is printed beside
#   them for reference. A start is timed from before the process is made to its window's first
#   frame, which the programs report when ZEKRA_FIRST_FRAME_REPORT is set. All programs always
#   see the same kind of user folder: the software renderer's shader cache lives there, and a
#   warm cache for one program only would measure the cache, not the program;
# - the container program doing nothing ("--help"), median of RUNS starts, against 50 ms.
# Printed, never checked: the figures depend on the machine and on what else runs on it, so the
# load average is printed before and after.
# Usage: scripts/bench-startup.sh [RUNS]   (default 7; BENCH_BUILD_DIR overrides build-bench,
#        BENCH_JOBS the build jobs, all cores by default; BENCH_BIN_DIR times the programs in
#        that folder as they are, building nothing, for example a copy of an earlier build)
set -euo pipefail
case "${1:-}" in --help | -h) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p;}' "$0"; exit 0 ;; esac
here=$(cd "$(dirname "$0")/.." && pwd)
runs="${1:-7}"
build="${BENCH_BUILD_DIR:-$here/build-bench}"

for tool in xvfb-run python3; do
    command -v "$tool" > /dev/null || { echo "bench-startup: $tool is needed" >&2; exit 1; }
done

if [ -n "${BENCH_BIN_DIR:-}" ]; then
    bin=$(cd "$BENCH_BIN_DIR" && pwd)
else
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    fi
    cmake --build "$build" --target ZekraApp zekra_bench_empty_window zekra_container \
        -j"${BENCH_JOBS:-$(nproc)}"
    bin="$build/bin"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "machine: $(nproc) cores; $(uptime)"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    python3 - "$bin" "$work" "$runs" << 'PYTHON'
import os, shutil, statistics, subprocess, sys, time

bin_dir, work, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])


def environment(program, fresh):
    """The environment of one start: the program's own user folders, made anew when fresh."""
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8", ZEKRA_FIRST_FRAME_REPORT="1")
    user = os.path.join(work, "user-" + os.path.basename(program))
    if fresh:
        shutil.rmtree(user, ignore_errors=True)
    for name in ("home", "tmp", "config", "data", "cache", "runtime"):
        os.makedirs(os.path.join(user, name), exist_ok=True)
    os.chmod(os.path.join(user, "runtime"), 0o700)
    env.update(HOME=user + "/home", TMPDIR=user + "/tmp", XDG_CONFIG_HOME=user + "/config",
               XDG_DATA_HOME=user + "/data", XDG_CACHE_HOME=user + "/cache",
               XDG_RUNTIME_DIR=user + "/runtime")
    return env


def first_window(program, fresh, arguments=()):
    """Seconds from before the process is made to its window's first frame and to its window
    being complete (the same for a program that reports no completion)."""
    env = environment(program + "".join(arguments), fresh)
    log = open(os.path.join(work, "program.log"), "wb")
    started = time.monotonic()
    process = subprocess.Popen([program, *arguments], env=env, stdout=subprocess.PIPE,
                               stderr=log)
    try:
        out, _ = process.communicate(timeout=120)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        sys.exit("bench-startup: %s showed no window within 120 s" % program)
    stamps = {}
    for line in out.decode(errors="replace").splitlines():
        for name in ("first frame ", "window complete "):
            if line.startswith(name):
                stamps[name.strip()] = float(line[len(name):]) - started
    if "first frame" in stamps:
        return stamps["first frame"], stamps.get("window complete", stamps["first frame"])
    log.close()
    with open(os.path.join(work, "program.log"), errors="replace") as text:
        sys.stderr.write(text.read()[-4000:])
    sys.exit("bench-startup: %s reported no first frame (exit %d; the end of its log above)"
             % (program, process.returncode))


def idle_run(program):
    started = time.monotonic()
    subprocess.run([program, "--help"], stdout=subprocess.DEVNULL, check=True)
    return time.monotonic() - started


def ratio_line(name, seconds, floor_s, target):
    ratio = seconds / floor_s
    return ("  ZekraApp %-19s %.3f s   floor window %.3f s   ratio %.2f   (target at most %.1f: %s)"
            % (name, seconds, floor_s, ratio, target, "met" if ratio <= target else "MISSED"))


app = os.path.join(bin_dir, "ZekraApp")
empty = os.path.join(bin_dir, "zekra_bench_empty_window")
container = os.path.join(bin_dir, "zekra_container")

idle_times = []
for fresh, label in ((True, "fresh user folder for all, as at a first start"),
                     (False, "kept user folder for all, as at later starts")):
    app_times, complete_times, empty_times, floor_times = [], [], [], []
    for round in range(runs + 1):
        f, _ = first_window(empty, fresh, ("--text",))
        a, c = first_window(app, fresh)
        e, _ = first_window(empty, fresh)
        if fresh:
            idle_times.append(idle_run(container))
        if round == 0:
            if fresh:
                idle_times.pop()
            continue  # warm-up
        floor_times.append(f)
        app_times.append(a)
        complete_times.append(c)
        empty_times.append(e)
    floor_s = statistics.median(floor_times)
    empty_s = statistics.median(empty_times)
    print("start-up, median of %d after a warm-up (%s):" % (runs, label))
    print(ratio_line("first frame", statistics.median(app_times), floor_s, 1.2))
    print(ratio_line("welcome dialog drawn", statistics.median(complete_times), floor_s, 1.4))
    print("  empty Qt Quick window %.3f s   ratio %.2f of the floor window (draws nothing)"
          % (empty_s, empty_s / floor_s))
    print("  floor window runs:          %s" % " ".join("%.3f" % t for t in floor_times))
    print("  ZekraApp first frame runs:  %s" % " ".join("%.3f" % t for t in app_times))
    print("  ZekraApp welcome drawn runs: %s" % " ".join("%.3f" % t for t in complete_times))
    print("  empty window runs:          %s" % " ".join("%.3f" % t for t in empty_times))
idle_ms = statistics.median(idle_times) * 1000
print("container program doing nothing: %.1f ms, median of %d   (target at most 50 ms: %s)"
      % (idle_ms, runs, "met" if idle_ms <= 50 else "MISSED"))
PYTHON
echo "after: $(uptime)"
