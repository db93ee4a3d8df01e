#!/usr/bin/env python3
"""Checks the structure of the source tree and the house rules of its tests.

Usage: check_structure.py [--metrics | --list-upward] TREE

Rooms. cmake/room-order.txt lists the folders of ZekraCore/ (the rooms) in build order, one
level per line; rooms named on one line share a level. A file may include headers of its own
room and of the rooms on earlier levels. An include into a later level, or into another room
of the same level, is an upward include: it fails unless cmake/room-exceptions.txt lists it as
"<file>:<included header>" (file relative to TREE, header as written in the include). An
exception that no longer matches an include fails too, so the list can only shrink. Files of
ZekraCore/ include headers by their path below ZekraCore/ ("document/ZPage.h"); a bare name
("ZQrDecoder.h") is the file's own folder.

House rules.
  - No test outside tests/support/ (and the paths' shared module tests/app/zekraapp_e2e.py)
    defines its own compare or pixel helper: a function or lambda named near..., isDark...,
    changedNear..., darkPixels..., sameColor... (or their snake_case forms in Python).
  - Every template GUID the core names is written in ZekraCore/document/ZKnownTemplates.h:
    a GUID-shaped literal anywhere else in ZekraCore/ fails.
  - Every fixed wait in a test (QTest::qWait, qWait, time.sleep) carries a comment on its line
    or on the line above, saying what the wait proves.
The tests of the scripts (tests/scripts/) hold sample offenders as data and are not checked.

Every offender is printed as "<path>:<line>: <reason>". Exits 1 when any rule fails, 0
otherwise, and 2 when the tree or the table cannot be read. With --metrics, also prints the
number of upward includes, the arrows between rooms and the size of the largest cycle of
units (a header and its source are one unit; a unit depends on the units whose headers it
includes). With --list-upward, prints only today's upward includes, one exception line each
(to start the exceptions file, or to see what a change added).
"""

import os
import re
import signal
import sys

SOURCE_SUFFIXES = (".h", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
GUID = re.compile(r"[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")
KNOWN_TEMPLATES = "ZekraCore/document/ZKnownTemplates.h"

# Names of the compare and pixel helpers that tests/support provides; a test that defines a
# function of such a name keeps a private copy of a shared rule.
HELPER_NAME = r"(?:near(?!est)\w*|isDark\w*|changedNear\w*|darkPixels\w*|sameColou?r(?!s\b)\w*)"
PY_HELPER_NAME = (r"(?:near(?!est)\w*|is_dark\w*|changed_near\w*|dark_pixels\w*|"
                  r"same_colou?r(?!s\b)\w*)")
# A C++ function definition starts with its return type; a declaration ends with ";". A
# definition on one line has its body's "{" after the parameters.
CPP_HELPER = re.compile(
    r"^\s*(?:static\s+|inline\s+|constexpr\s+)*"
    r"(?!return\b|else\b)[A-Za-z_][\w:<>,]*(?:\s*[*&])?\s+[*&]?" + HELPER_NAME +
    r"\s*\((?:[^;]*$|[^;{]*\)\s*(?:const\s*)?(?:noexcept\s*)?\{)")
CPP_LAMBDA = re.compile(r"\b(?:auto|std::function<[^>]*>)\s+" + HELPER_NAME + r"\s*=\s*\[")
PY_HELPER = re.compile(r"^\s*def\s+" + PY_HELPER_NAME + r"\s*\(|^\s*" + PY_HELPER_NAME +
                       r"\s*=\s*lambda\b")
SHARED_TEST_HELPERS = ("tests/support/", "tests/app/zekraapp_e2e.py")
# The tests of the repository's scripts hold sample offenders as data.
SCRIPT_TESTS = "tests/scripts/"

FIXED_WAIT = re.compile(r"\b(?:QTest::)?qWait\s*\(|\btime\.sleep\s*\(")


def fail(message):
    print("check-structure: " + message, file=sys.stderr)
    sys.exit(2)


def read_lines(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read().split("\n")


def walk(tree, folder, suffixes):
    """Paths relative to tree of the files below folder whose names end in suffixes, sorted."""
    found = []
    for root, dirs, files in os.walk(os.path.join(tree, folder)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(suffixes):
                found.append(os.path.relpath(os.path.join(root, name), tree))
    return found


def table_lines(path):
    """The lines of a table file without comments and blank lines, with their line numbers."""
    rows = []
    for number, line in enumerate(read_lines(path), 1):
        line = line.split("#", 1)[0].strip()
        if line:
            rows.append((number, line))
    return rows


def read_room_order(tree):
    path = os.path.join(tree, "cmake/room-order.txt")
    if not os.path.isfile(path):
        fail("no table " + path)
    levels = {}
    for level, (_, line) in enumerate(table_lines(path)):
        for room in line.split():
            levels[room] = level
    for room in levels:
        if not os.path.isdir(os.path.join(tree, "ZekraCore", room)):
            fail("cmake/room-order.txt names %s, which is no folder of ZekraCore/" % room)
    ROOMS[:] = sorted(levels, key=len, reverse=True)
    return levels


def read_exceptions(tree):
    path = os.path.join(tree, "cmake/room-exceptions.txt")
    if not os.path.isfile(path):
        return {}
    exceptions = {}
    for number, line in table_lines(path):
        if ":" not in line:
            fail("cmake/room-exceptions.txt:%d: not <file>:<header>" % number)
        exceptions[line] = number
    return exceptions


def core_includes(tree, levels):
    """Every include of a ZekraCore/ file as (file, line, header as written, the included file's
    path, or None when it is no file of the tree)."""
    includes = []
    for path in walk(tree, "ZekraCore", SOURCE_SUFFIXES):
        folder = os.path.dirname(path)
        for number, line in enumerate(read_lines(os.path.join(tree, path)), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(1)
            if header.split("/", 1)[0] in levels:
                target = os.path.join("ZekraCore", header)
            else:
                target = os.path.normpath(os.path.join(folder, header))
            exists = os.path.isfile(os.path.join(tree, target))
            includes.append((path, number, header, target if exists else None))
    return includes


# The rooms of the table, longest first, so that a folder room inside another one wins.
ROOMS = []


def room_of(path):
    """The room of a path below ZekraCore/: the longest room of the table that holds it
    ("ZekraCore/view/ZTool.h" is in "view", "ZekraCore/runtime/startup/X.cpp" in
    "runtime/startup" when the table names that folder)."""
    if not path.startswith("ZekraCore/"):
        return None
    inner = path[len("ZekraCore/"):]
    for room in ROOMS:
        if inner.startswith(room + "/"):
            return room
    return None


def upward(levels, source, target):
    a, b = room_of(source), room_of(target)
    if a is None or b is None or a == b:
        return False
    return levels[b] >= levels[a]


def check_rooms(tree, levels, includes, problems):
    exceptions = read_exceptions(tree)
    used = set()
    count = 0
    for path, number, header, target in includes:
        if target is None or not upward(levels, path, target):
            continue
        count += 1
        key = "%s:%s" % (path, header)
        if key in exceptions:
            used.add(key)
            continue
        problems.append("%s:%d: includes %s, a header of the room %s, which does not stand "
                        "before %s in cmake/room-order.txt" %
                        (path, number, header, room_of(target), room_of(path)))
    for key, number in sorted(exceptions.items(), key=lambda item: item[1]):
        if key not in used:
            problems.append("cmake/room-exceptions.txt:%d: %s is no longer needed: "
                            "remove the line" % (number, key))
    print("check-structure: %d upward includes, %d of them listed as exceptions "
          "(cmake/room-exceptions.txt may only shrink)" % (count, len(used)))


def check_known_templates(tree, problems):
    for path in walk(tree, "ZekraCore", SOURCE_SUFFIXES):
        if path == KNOWN_TEMPLATES:
            continue
        for number, line in enumerate(read_lines(os.path.join(tree, path)), 1):
            if GUID.search(line):
                problems.append("%s:%d: a GUID literal outside %s" %
                                (path, number, KNOWN_TEMPLATES))


def check_test_helpers(tree, problems):
    for path in walk(tree, "tests", (".h", ".cpp", ".py")):
        if path.startswith(SHARED_TEST_HELPERS + (SCRIPT_TESTS,)):
            continue
        python = path.endswith(".py")
        for number, line in enumerate(read_lines(os.path.join(tree, path)), 1):
            if line.lstrip().startswith(("//", "#", "*")) and not python:
                continue
            if python and line.lstrip().startswith("#"):
                continue
            if python:
                found = PY_HELPER.search(line)
            else:
                found = CPP_HELPER.search(line) or CPP_LAMBDA.search(line)
            if found:
                problems.append("%s:%d: a private compare helper; use the shared one of "
                                "tests/support (or tests/app/zekraapp_e2e.py)" % (path, number))


def has_comment(line, python):
    return ("#" if python else "//") in line


CONTROL_HEAD = re.compile(r"^\s*(?:\}\s*)?(?:if|else|while|for)\b[^{;]*$")
POLL_HEAD = re.compile(r"^\s*while\s*\(.*\)\s*$")


def python_block_head(lines, index):
    """The header line (stripped) of the innermost Python block that holds lines[index]."""
    indent = len(lines[index]) - len(lines[index].lstrip())
    for line in reversed(lines[:index]):
        stripped = line.strip()
        if stripped and len(line) - len(line.lstrip()) < indent:
            return stripped
    return ""


def check_fixed_waits(tree, problems):
    """A wait passes with a comment on its line or on the line above; when the line above is the
    head of a one-line if, else, while or for, a comment on the line above that head counts too.
    A wait that is the body of a C++ one-line while loop, or that stands directly in a Python
    while loop, is the step of a poll that asks its condition again: not a fixed wait."""
    for path in walk(tree, "tests", (".h", ".cpp", ".py", ".qml", ".js")):
        if path.startswith(SCRIPT_TESTS):
            continue
        python = path.endswith(".py")
        lines = read_lines(os.path.join(tree, path))
        for index, line in enumerate(lines):
            if not FIXED_WAIT.search(line):
                continue
            stripped = line.lstrip()
            if stripped.startswith("#" if python else "//"):
                continue
            if python and re.match(r"def\s", stripped):
                continue
            above = lines[index - 1] if index > 0 else ""
            if not python and POLL_HEAD.match(above):
                continue
            if python and python_block_head(lines, index).startswith("while "):
                continue
            if has_comment(line, python) or has_comment(above, python):
                continue
            if (not python and CONTROL_HEAD.match(above) and index > 1 and
                    has_comment(lines[index - 2], python)):
                continue
            problems.append("%s:%d: a fixed wait without a comment saying what it proves" %
                            (path, index + 1))


def largest_cycle(includes):
    """The number of units in the largest strongly connected set of the include graph."""
    unit = lambda path: os.path.splitext(path)[0]
    edges = {}
    for path, _, _, target in includes:
        edges.setdefault(unit(path), set())
        if target is not None and unit(target) != unit(path):
            edges[unit(path)].add(unit(target))
            edges.setdefault(unit(target), set())
    # Tarjan's algorithm without recursion.
    index, low, on_stack, stack, largest = {}, {}, set(), [], 0
    counter = 0
    for start in sorted(edges):
        if start in index:
            continue
        work = [(start, iter(sorted(edges[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges[child]))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                size = 0
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    size += 1
                    if member == node:
                        break
                largest = max(largest, size)
    return largest, len(edges)


def print_metrics(levels, includes):
    arrows, up_arrows, up_lines = set(), set(), 0
    for path, _, _, target in includes:
        if target is None or room_of(path) in (None, room_of(target)) or room_of(target) is None:
            continue
        arrow = (room_of(path), room_of(target))
        arrows.add(arrow)
        if upward(levels, path, target):
            up_arrows.add(arrow)
            up_lines += 1
    largest, units = largest_cycle(includes)
    print("metrics: %d upward includes; %d of %d arrows between rooms run upward; "
          "largest cycle of units: %d of %d" %
          (up_lines, len(up_arrows), len(arrows), largest, units))
    for a, b in sorted(up_arrows, key=lambda arrow: (levels[arrow[0]], levels[arrow[1]])):
        lines = sum(1 for p, _, _, t in includes
                    if t is not None and room_of(p) == a and room_of(t) == b)
        print("  %s -> %s: %d" % (a, b, lines))


def main(argv):
    # Output cut short by a pager or head ends the check quietly.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    metrics = "--metrics" in argv
    list_upward = "--list-upward" in argv
    args = [a for a in argv if a not in ("--metrics", "--list-upward")]
    if len(args) != 1:
        fail("usage: check_structure.py [--metrics | --list-upward] TREE")
    tree = args[0]
    if not os.path.isdir(os.path.join(tree, "ZekraCore")):
        fail("no folder %s/ZekraCore" % tree)
    levels = read_room_order(tree)
    includes = core_includes(tree, levels)
    if list_upward:
        for path, _, header, target in includes:
            if target is not None and upward(levels, path, target):
                print("%s:%s" % (path, header))
        return 0
    problems = []
    check_rooms(tree, levels, includes, problems)
    check_known_templates(tree, problems)
    check_test_helpers(tree, problems)
    check_fixed_waits(tree, problems)
    if metrics:
        print_metrics(levels, includes)
    for problem in problems:
        print(problem)
    if problems:
        print("check-structure: %d problems" % len(problems))
        return 1
    print("check-structure: the rooms and the house rules hold")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
