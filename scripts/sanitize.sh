#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs
# the tests there (outside CI). Memory errors fail the run. Leak reports are collected and
# the run fails when a leaked block's allocation stack passes through ZekraCore's code (stacks
# use the fast unwinder: the slow one deadlocks inside Mesa's rendering threads). The fast
# unwinder follows frame pointers, which Qt's libraries do not keep: past a Qt frame it may read
# a word that is no return address, such as a tagged value of the QML engine, and print it as a
# frame of whatever library's mapping it falls in. A frame of ZekraCore counts only when its
# address lies in the library's code sections. Leaks that
# lie wholly inside Qt, Mesa or fontconfig (their process-lifetime caches and the JavaScript
# heap of the QML engine, which the program keeps to the end) are listed but not counted.
# Stacks are symbolised with llvm-symbolizer when it is installed. Leaks that
# scripts/lsan-suppressions.txt names are the engine's own and are not reported at all; each
# of its rules says why.
# SANITIZE_TARGETS="tst_a tst_b" builds only those targets (and what they need) first; the
# arguments go to ctest, e.g. scripts/sanitize.sh -R '^tst_zsymbolelements$'.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$here/build-asan}
bash "$here/scripts/install-deps.sh"
if [ -n "${SANITIZE_TARGETS:-}" ]; then
    cmake -S "$here" -B "$build_dir" -G Ninja -DZEKRA_SANITIZE=ON
    # shellcheck disable=SC2086
    cmake --build "$build_dir" -j "$(nproc)" --target $SANITIZE_TARGETS
else
    BUILD_DIR="$build_dir" bash "$here/scripts/build.sh" -DZEKRA_SANITIZE=ON
fi
reports=$(mktemp -d)
export LC_ALL=C.UTF-8
# The crash-handler tests need the program's own signal handlers, not the sanitizer's.
export ASAN_OPTIONS="detect_leaks=1:malloc_context_size=40:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:log_path=$reports/asan"
export LSAN_OPTIONS="exitcode=0:suppressions=$here/scripts/lsan-suppressions.txt:print_suppressions=0"
symbolizer=$(command -v llvm-symbolizer || command -v llvm-symbolizer-14 || true)
if [ -n "$symbolizer" ]; then
    export ASAN_SYMBOLIZER_PATH="$symbolizer"
fi
# Undefined behaviour stops the test with its report on standard error.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
# Each test starts an X server of its own (tests/support/run-isolated.sh).
(cd "$build_dir" && ctest --output-on-failure --no-tests=error -j "$(nproc)" "$@") || status=$?
python3 - "$reports" <<'PY' || status=1
import glob, re, subprocess, sys

# A frame symbolised to a source file of the core, or one whose address is given in the core's
# library: "(.../libZekraCore.so+0x1234)".
source_frame = re.compile(r"/ZekraCore/")
library_frame = re.compile(r"\((/[^()+]*libZekraCore\.so[^()+]*)\+0x([0-9a-f]+)\)")
code_sections = {}


def code_ranges(library):
    """The address ranges of library's executable sections (.text, .plt, .init, ...)."""
    if library not in code_sections:
        ranges = []
        try:
            out = subprocess.run(["readelf", "-SW", library], capture_output=True, text=True,
                                 check=True).stdout
        except (OSError, subprocess.CalledProcessError):
            out = None
        for line in (out or "").splitlines():
            fields = line.split("]", 1)[-1].split()
            # Name, type, address, offset, size, entry size, flags, ...
            if line.lstrip().startswith("[") and len(fields) >= 7 and "X" in fields[6]:
                start = int(fields[2], 16)
                ranges.append((start, start + int(fields[4], 16)))
        # A library readelf cannot read: every address in it counts.
        code_sections[library] = ranges if out is not None else None
    return code_sections[library]


def passes_through_core(block):
    for line in block.splitlines():
        if not re.match(r"\s*#\d+ ", line):
            continue
        if source_frame.search(line):
            return True
        found = library_frame.search(line)
        if found:
            ranges = code_ranges(found.group(1))
            address = int(found.group(2), 16)
            if ranges is None or any(start <= address < end for start, end in ranges):
                return True
    return False


total = counted = 0
errors = []
for path in glob.glob(sys.argv[1] + "/*"):
    text = open(path, errors="replace").read()
    if "ERROR: AddressSanitizer" in text:
        errors.append(path)
    for block in re.split(r"\n(?=(?:Direct|Indirect) leak of )", text):
        if not re.match(r"(?:Direct|Indirect) leak of ", block):
            continue
        total += 1
        if passes_through_core(block):
            counted += 1
            print(block.split("\n\n")[0])
print(f"sanitizer: {total} leak reports, {counted} through ZekraCore, {len(errors)} memory-error reports")
for path in errors:
    print(open(path, errors="replace").read())
sys.exit(1 if counted or errors else 0)
PY
rm -rf "$reports"
exit $status
