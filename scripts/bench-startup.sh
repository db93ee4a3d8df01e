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
#   warm cache for one program only would measure the cache, not the program. Beside each
#   median, the median CPU time (user and kernel, all threads) of each program's whole run,
#   start to end, which a loaded machine disturbs less than the wall clock;
# - with BENCH_BEFORE_DIR naming the programs of an earlier build, its ZekraApp too, timed in
#   the same rounds beside this build's (with a user folder of its own; the two take turns at
#   going first), and the median of the rounds' ratios of this build to that one: a change
#   measured before and after under the same load;
# - the container program doing nothing ("--help"), median of RUNS starts, against 50 ms.
# Printed, never checked: the figures depend on the machine and on what else runs on it, so the
# load average is printed before and after.
# Usage: scripts/bench-startup.sh [RUNS]   (default 7; BENCH_BUILD_DIR overrides build-bench,
#        BENCH_JOBS the build jobs, all cores by default; BENCH_BIN_DIR times the programs in
#        that folder as they are, building nothing, for example a copy of an earlier build;
#        BENCH_BEFORE_DIR adds the ZekraApp of that folder, as described above)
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

before_dir=""
if [ -n "${BENCH_BEFORE_DIR:-}" ]; then
    before_dir=$(cd "$BENCH_BEFORE_DIR" && pwd)
    if [ ! -x "$before_dir/ZekraApp" ]; then
        echo "bench-startup: no ZekraApp in $before_dir" >&2
        exit 1
    fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

echo "machine: $(nproc) cores; $(uptime)"
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    python3 - "$bin" "$work" "$runs" "$before_dir" << 'PYTHON'
import os, resource, shutil, statistics, subprocess, sys, time

bin_dir, work, runs, before_dir = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]


def environment(name, fresh):
    """The environment of one start: the program's own user folders, made anew when fresh."""
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", LC_ALL="C.UTF-8", ZEKRA_FIRST_FRAME_REPORT="1")
    user = os.path.join(work, "user-" + name)
    if fresh:
        shutil.rmtree(user, ignore_errors=True)
    for name in ("home", "tmp", "config", "data", "cache", "runtime"):
        os.makedirs(os.path.join(user, name), exist_ok=True)
    os.chmod(os.path.join(user, "runtime"), 0o700)
    env.update(HOME=user + "/home", TMPDIR=user + "/tmp", XDG_CONFIG_HOME=user + "/config",
               XDG_DATA_HOME=user + "/data", XDG_CACHE_HOME=user + "/cache",
               XDG_RUNTIME_DIR=user + "/runtime")
    return env


def cpu_of_children():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def first_window(program, fresh, arguments=(), name=None):
    """Seconds from before the process is made to its window's first frame and to its window
    being complete (the same for a program that reports no completion), and the CPU seconds of
    the whole run."""
    env = environment(name or os.path.basename(program) + "".join(arguments), fresh)
    log = open(os.path.join(work, "program.log"), "wb")
    cpu_before = cpu_of_children()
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
        return (stamps["first frame"], stamps.get("window complete", stamps["first frame"]),
                cpu_of_children() - cpu_before)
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
before_app = os.path.join(before_dir, "ZekraApp") if before_dir else None
empty = os.path.join(bin_dir, "zekra_bench_empty_window")
container = os.path.join(bin_dir, "zekra_container")


def runs_line(name, values):
    return "  %-27s %s" % (name + " runs:", " ".join("%.3f" % t for t in values))


idle_times = []
for fresh, label in ((True, "fresh user folder for all, as at a first start"),
                     (False, "kept user folder for all, as at later starts")):
    times = {}
    for round in range(runs + 1):
        rounds = [("floor", empty, ("--text",), None), ("app", app, (), None)]
        if before_app:
            rounds.insert(1 + round % 2, ("before", before_app, (), "ZekraApp-before"))
        rounds.append(("empty", empty, (), None))
        measured = {key: first_window(program, fresh, arguments, name)
                    for key, program, arguments, name in rounds}
        if fresh:
            idle_times.append(idle_run(container))
        if round == 0:
            if fresh:
                idle_times.pop()
            continue  # warm-up
        for key, (first, complete, cpu) in measured.items():
            for what, value in (("first", first), ("complete", complete), ("cpu", cpu)):
                times.setdefault((key, what), []).append(value)
    median = {key: statistics.median(values) for key, values in times.items()}
    floor_s = median[("floor", "first")]
    empty_s = median[("empty", "first")]
    print("start-up, median of %d after a warm-up (%s):" % (runs, label))
    print(ratio_line("first frame", median[("app", "first")], floor_s, 1.2))
    print(ratio_line("welcome dialog drawn", median[("app", "complete")], floor_s, 1.4))
    print("  empty Qt Quick window %.3f s   ratio %.2f of the floor window (draws nothing)"
          % (empty_s, empty_s / floor_s))
    print("  CPU of a whole run: floor window %.3f s, ZekraApp %.3f s, empty window %.3f s"
          % (median[("floor", "cpu")], median[("app", "cpu")], median[("empty", "cpu")]))
    print(runs_line("floor window", times[("floor", "first")]))
    print(runs_line("ZekraApp first frame", times[("app", "first")]))
    print(runs_line("ZekraApp welcome drawn", times[("app", "complete")]))
    print(runs_line("empty window", times[("empty", "first")]))
    if before_app:
        print("  the earlier build's ZekraApp (%s), in the same rounds:" % before_dir)
        for what, name in (("first", "first frame"), ("complete", "welcome dialog drawn"),
                           ("cpu", "CPU of a whole run")):
            ratios = [a / b for a, b in zip(times[("app", what)], times[("before", what)])]
            floor_of_kind = median[("floor", "cpu" if what == "cpu" else "first")]
            print("    %-21s before %.3f s (%.2f of the floor)   now/before per round: median %.2f"
                  % (name, median[("before", what)], median[("before", what)] / floor_of_kind,
                     statistics.median(ratios)))
        print("  " + runs_line("before first frame", times[("before", "first")]))
        print("  " + runs_line("before welcome drawn", times[("before", "complete")]))
idle_ms = statistics.median(idle_times) * 1000
print("container program doing nothing: %.1f ms, median of %d   (target at most 50 ms: %s)"
      % (idle_ms, runs, "met" if idle_ms <= 50 else "MISSED"))
PYTHON
echo "after: $(uptime)"
