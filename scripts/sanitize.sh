#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and runs
# the tests there (outside CI). Memory errors fail the run. Leak reports are collected and
# the run fails when a leaked block's allocation stack passes through ZekraCore (stacks use the
# fast unwinder: the slow one deadlocks inside Mesa's rendering threads); leaks that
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
import glob, re, sys
ours = re.compile(r"libZekraCore|/ZekraCore/")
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
        if ours.search(block):
            counted += 1
            print(block.split("\n\n")[0])
print(f"sanitizer: {total} leak reports, {counted} through ZekraCore, {len(errors)} memory-error reports")
for path in errors:
    print(open(path, errors="replace").read())
sys.exit(1 if counted or errors else 0)
PY
rm -rf "$reports"
exit $status
