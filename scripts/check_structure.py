#!/usr/bin/env python3
"""Checks the structure of the source tree and the house rules of its tests.

Usage: check_structure.py [--metrics | --list-upward] TREE

Rooms. cmake/room-order.txt lists the folders of ZekraCore/ (the rooms) in build order, one
level per line; rooms named on one line share a level. A file may include headers of its own
room and of the rooms on earlier levels. An include into a later level, or into another room
of the same level, is an upward include: it fails unless cmake/room-exceptions.txt lists it as
"<file>:<included header>" (file relative to TREE, header as written in the include). An
exception that no longer matches an include fails too, and the file holds exactly
EXCEPTION_LINES lines (a constant below, lowered with every line removed), so the list can
only shrink. Includes resolve as the compiler resolves them: a quoted header beside the
including file, then below ZekraCore/; a header in angle brackets below ZekraCore/ (the
core's public include folder), so brackets do not hide a project header. Every source file of
ZekraCore/ stands in a room: a folder the table does not name fails.

House rules.
  - No test outside tests/support/ (and the paths' shared module tests/app/zekraapp_e2e.py)
    defines its own compare or pixel helper: a function or lambda named near..., ...Near...,
    isDark..., darkPixels..., sameColor... (or their snake_case forms in Python), or named
    like a function returning bool or int that tests/support/ZTestCompare.h or
    ZTestPictures.h declares (nearScaled, shows, differingPixels, ...).
  - Every template GUID the core names is written in ZekraCore/document/ZKnownTemplates.h:
    a GUID-shaped literal anywhere else in ZekraCore/ fails.
  - Every fixed wait in a test carries a comment saying what the wait proves. Fixed waits are
    QTest::qWait and qSleep, QThread::msleep, usleep and sleep, std::this_thread::sleep_for
    and sleep_until (and POSIX sleep) in C++, time.sleep in Python, and a Qt Quick TestCase's
    wait() in QML and JavaScript. The comment counts when it has at least COMMENT_WORDS words
    and stands after the wait on its line, or in the comment lines directly above it (no
    blank line, no code between), or, for the body of a one-line if/else/while/for, after
    that head or directly above it. An empty comment ("//"), a word or two ("// as above"),
    and a comment ending the line of another statement do not count. A wait that is the body
    of a one-line while loop (C++, QML) or stands directly in a Python while loop is the step
    of a poll that asks its condition again, not a fixed wait.
The tests of the scripts (tests/scripts/) hold sample offenders as data and are not checked.

Every offender is printed as "<path>:<line>: <reason>". Exits 1 when any rule fails, 0
otherwise, and 2 when the tree or the table cannot be read. With --metrics, also prints the
number of upward includes, the arrows between rooms, the exception count and the cycles of
units (a header and its source are one unit; a unit depends on the units whose headers it
includes): the largest cycle whose units span rooms, the largest inside one room (among the
room's own units and includes) and its room, and the number of units in some cycle. With
--list-upward, prints only today's upward includes, one exception line each (to see what a
change added).
"""

import os
import re
import signal
import sys

# Sources and headers of every spelling the compiler takes (an .inl or .hpp is included like a
# header and holds includes like one).
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inl", ".ipp", ".tpp", ".cpp", ".cc", ".cxx")
# An include directive, read after lines continued with a backslash are joined and comments
# are blanked, as the compiler reads it; HEADER is what follows the directive.
DIRECTIVE = re.compile(r"^\s*#\s*include\b(?P<rest>.*)$")
HEADER = re.compile(r'^\s*(?:"([^"]+)"|<([^>]+)>)\s*$')
GUID = re.compile(r"[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")
KNOWN_TEMPLATES = "ZekraCore/document/ZKnownTemplates.h"
# The number of lines of cmake/room-exceptions.txt. Lower it with every line removed; it is
# never raised.
EXCEPTION_LINES = 0
# Dependencies by name that remain in ZekraCore/ (see BY_NAME): the number of each, pinned. Lower
# a pin with every site removed; a pin is never raised.
PIN_INHERITS = 0
PIN_INVOKE_METHOD = 4
PIN_SIGNAL = 0
PIN_CONTEXT_LOOKUP = 0
PIN_IS_CLASS = 16

# Names of compare and pixel helpers: a test that defines a function of such a name keeps a
# private copy of a shared rule. Besides these patterns, every function returning bool or int
# (a test or a count of pixels) that the compare and picture headers of tests/support
# (COMPARE_HEADERS) declare is a known helper name.
HELPER_NAME = (r"(?:near(?!est)\w*|[a-z]\w*Near(?!est)\w*|isDark\w*|darkPixels\w*|"
               r"sameColou?r(?!s\b)\w*)")
PY_HELPER_NAME = (r"(?:near(?!est)\w*|\w+_near(?!est)\w*|is_dark\w*|dark_pixels\w*|"
                  r"same_colou?r(?!s\b)\w*)")
COMPARE_HEADERS = ("tests/support/ZTestCompare.h", "tests/support/ZTestPictures.h")
# A C++ function definition starts with its return type; a declaration ends with ";". A
# definition on one line has its body's "{" after the parameters.
CPP_FUNCTION = re.compile(
    r"^\s*(?:static\s+|inline\s+|constexpr\s+)*"
    r"(?!return\b|else\b)[A-Za-z_][\w:<>,]*(?:\s*[*&])?\s+[*&]?(?P<name>[A-Za-z_]\w*)"
    r"\s*\((?:[^;]*$|[^;{]*\)\s*(?:const\s*)?(?:noexcept\s*)?\{)")
CPP_LAMBDA = re.compile(r"\b(?:auto|std::function<[^>]*>)\s+(?P<name>\w+)\s*=\s*\[")
CPP_DECLARED = re.compile(r"^\s*(?:inline\s+|static\s+)*(?:bool|int)\s+(?P<name>[A-Za-z_]\w*)\s*\(")
PY_HELPER = re.compile(r"^\s*def\s+" + PY_HELPER_NAME + r"\s*\(|^\s*" + PY_HELPER_NAME +
                       r"\s*=\s*lambda\b")
SHARED_TEST_HELPERS = ("tests/support/", "tests/app/zekraapp_e2e.py")
# The tests of the repository's scripts hold sample offenders as data.
SCRIPT_TESTS = "tests/scripts/"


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


def logical_lines(text):
    """The lines of a C++ file as the compiler reads its directives: a line ending in a
    backslash is joined with the next, and comments (// and /* */, also across lines) are
    blanked, string and character literals kept. Returns (first physical line number, text)."""
    physical = text.split("\n")
    joined, number = [], 0
    while number < len(physical):
        start, line = number + 1, physical[number]
        while line.endswith("\\") and number + 1 < len(physical):
            number += 1
            line = line[:-1] + physical[number]
        joined.append((start, line))
        number += 1
    out, in_block = [], False
    for start, line in joined:
        result, i, quote = [], 0, None
        while i < len(line):
            c = line[i]
            if in_block:
                if line.startswith("*/", i):
                    in_block = False
                    result.append(" ")
                    i += 2
                else:
                    i += 1
                continue
            if quote:
                result.append(c)
                if c == "\\" and i + 1 < len(line):
                    result.append(line[i + 1])
                    i += 2
                    continue
                if c == quote:
                    quote = None
                i += 1
                continue
            if line.startswith("//", i):
                break
            if line.startswith("/*", i):
                in_block = True
                result.append(" ")
                i += 2
                continue
            if c in "\"'" and not (c == "'" and i > 0 and line[i - 1].isalnum()):
                quote = c
            result.append(c)
            i += 1
        out.append((start, "".join(result)))
    return out


def code_text(path):
    """The text of a C++ file with continued lines joined and comments blanked (one line of
    the result for each logical line), and the physical line number of each of its lines."""
    lines = logical_lines("\n".join(read_lines(path)))
    return "\n".join(text for _, text in lines), [number for number, _ in lines]


def core_includes(tree, levels, problems=None):
    """Every include of a ZekraCore/ file as (file, line, header as written, the included file's
    path, or None when it is no file of the tree). As the compiler does, a quoted header is
    looked up beside the including file, then below ZekraCore/ (the core's public include
    folder); a header in angle brackets below ZekraCore/ only. So a project header counts the
    same whatever its brackets. Directives are read after continued lines are joined and
    comments blanked. Into problems go the includes the check cannot follow: a header named by
    a macro (or anything but a quoted or bracketed name), and a relative header that climbs
    with "..", which can leave the room's include folder through the source's own folder (the
    core's headers are named from their room: "document/ZPage.h")."""
    includes = []
    for path in walk(tree, "ZekraCore", SOURCE_SUFFIXES):
        folder = os.path.dirname(path)
        for number, line in logical_lines("\n".join(read_lines(os.path.join(tree, path)))):
            directive = DIRECTIVE.match(line)
            if not directive:
                continue
            match = HEADER.match(directive.group("rest"))
            if not match:
                if problems is not None:
                    problems.append("%s:%d: an include whose header is no quoted or bracketed "
                                    "name (a macro?): name the header from its room" %
                                    (path, number))
                continue
            quoted, header = match.group(1) is not None, match.group(1) or match.group(2)
            if ".." in re.split(r"[/\\]", header):
                if problems is not None:
                    problems.append("%s:%d: includes %s, a relative path that climbs out of its "
                                    "folder: name the header from its room, and nothing "
                                    "outside ZekraCore/" % (path, number, header))
                continue
            places = ([folder] if quoted else []) + ["ZekraCore"]
            targets = [os.path.normpath(os.path.join(place, header)) for place in places]
            targets = [t for t in targets if os.path.isfile(os.path.join(tree, t))]
            includes.append((path, number, header, targets[0] if targets else None))
    return includes


# The rooms of the table, longest first, so that a folder room inside another one wins.
ROOMS = []


def room_of(path):
    """The room of a path below ZekraCore/: the longest room of the table that holds it
    ("ZekraCore/view/ZTool.h" is in "view", "ZekraCore/startup/X.cpp" in
    "startup" when the table names that folder)."""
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


def check_folders(tree, problems):
    """Every source file of ZekraCore/ stands in a room of the table: a folder the table does not
    name would escape the one-way rule."""
    missing = {}
    for path in walk(tree, "ZekraCore", SOURCE_SUFFIXES):
        if room_of(path) is None:
            parts = path.split("/")
            folder = "/".join(parts[:2]) if len(parts) > 2 else path
            missing.setdefault(folder, path)
    for folder, path in sorted(missing.items()):
        if folder == path:
            problems.append("%s:1: a source file outside every room of ZekraCore/: move it into "
                            "the room it belongs to" % path)
        else:
            problems.append("%s:1: %s/ is a source folder that cmake/room-order.txt does not "
                            "name: add its room to the table" % (path, folder))


def check_exception_count(tree, problems):
    """The exceptions file holds exactly EXCEPTION_LINES lines: a new line fails, and a removed
    one asks for the pin to be lowered, so that the pin follows the file down."""
    count = len(read_exceptions(tree))
    if count > EXCEPTION_LINES:
        problems.append("cmake/room-exceptions.txt:1: %d exceptions, more than the %d pinned in "
                        "scripts/check_structure.py (EXCEPTION_LINES): the list only shrinks; "
                        "let the lower room declare an interface instead" %
                        (count, EXCEPTION_LINES))
    elif count < EXCEPTION_LINES:
        problems.append("cmake/room-exceptions.txt:1: %d exceptions, fewer than the %d pinned: "
                        "lower EXCEPTION_LINES in scripts/check_structure.py to %d" %
                        (count, EXCEPTION_LINES, count))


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


# A function declared or defined at file scope (column 0: the tree is clang-formatted and does
# not indent namespaces): its name, then ";" for a declaration or "{" for a definition.
FUNCTION_AT_FILE_SCOPE = re.compile(
    r"^(?:extern\s+(?:\"C\"\s+)?)?(?P<static>(?:(?:static|inline|constexpr)\s+)*)"
    r"(?!(?:return|using|typedef|class|struct|enum|namespace|template|friend|else|case)\b)"
    r"[A-Za-z_][\w:<>,\s*&]*?[\s*&](?P<name>(?:\w+::)*~?\w+)\s*"
    r"\((?:[^;{}()]|\([^()]*\))*\)\s*(?:const\s*)?(?:noexcept\s*)?(?P<end>[;{])", re.M)


def check_forward_declarations(tree, levels, problems):
    """A room reaches a higher room's function through no declaration of its own: a source that
    declares, at file scope, a free function that only higher rooms define (so it would link in
    the one library without including any header of theirs) fails. A header's declarations are
    its room's interface, which a higher room may implement (the accessors of runtime/ZekraCore.h
    that the composition root defines)."""
    declared, defined = [], {}
    for path in walk(tree, "ZekraCore", SOURCE_SUFFIXES):
        room = room_of(path)
        if room is None:
            continue
        source = path.endswith((".cpp", ".cc", ".cxx"))
        text, numbers = code_text(os.path.join(tree, path))
        for match in FUNCTION_AT_FILE_SCOPE.finditer(text):
            qualifier, _, name = match.group("name").rpartition("::")
            # Members (Class::name) belong to their class; a namespace is lower case.
            if qualifier and qualifier.split("::")[-1][:1].isupper():
                continue
            if match.group("end") == "{":
                if "static" not in match.group("static"):
                    defined.setdefault(name, set()).add(room)
            elif not qualifier and source:
                line = numbers[text.count("\n", 0, match.start("name"))]
                declared.append((path, line, room, name))
    for path, line, room, name in declared:
        rooms = defined.get(name)
        if not rooms or room in rooms:
            continue
        if all(levels[other] >= levels[room] for other in rooms):
            problems.append("%s:%d: declares %s, a function of the room %s, which does not stand "
                            "before %s: let the lower room declare an interface instead" %
                            (path, line, name, "/".join(sorted(rooms)), room))


def call_arguments(text, open_at):
    """The arguments of the call whose "(" stands at open_at, split at commas outside brackets."""
    arguments, depth, start = [], 0, open_at + 1
    for i in range(open_at, len(text)):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                arguments.append(text[start:i])
                return arguments
        elif c == "," and depth == 1:
            arguments.append(text[start:i])
            start = i + 1
    return arguments


# Dependencies by name in ZekraCore/, each counted and pinned (PINS): a class tested by its name
# (inherits, or isClass of the grabbable items), a method called by a literal name, an old-style
# connection and a context property looked up by a literal name. (key, what, the call's name and the argument that must hold a literal.)
BY_NAME = (("inherits", 'inherits("Z...")', ("inherits", 0)),
           ("invoke_method", "literal invokeMethod names", ("invokeMethod", 1)),
           ("signal", "SIGNAL( connections", ("SIGNAL", None)),
           ("context_lookup", "context lookups by name", ("contextProperty", 0)),
           ("is_class", 'isClass(..., "Z...")', ("isClass", 1)))
PINS = {}


def by_name_sites(tree):
    """For each kind of BY_NAME, the "<path>:<line>" of every site in ZekraCore/."""
    sites = {key: [] for key, _, _ in BY_NAME}
    calls = re.compile(
        r"\b(inherits|invokeMethod|SIGNAL|contextProperty|contextObject|isClass)\s*\(")
    for path in walk(tree, "ZekraCore", SOURCE_SUFFIXES):
        text, numbers = code_text(os.path.join(tree, path))
        for match in calls.finditer(text):
            name = "contextProperty" if match.group(1) == "contextObject" else match.group(1)
            for key, _, (call, index) in BY_NAME:
                if call != name:
                    continue
                arguments = call_arguments(text, match.end() - 1)
                if index is not None:
                    if len(arguments) <= index or '"' not in arguments[index]:
                        continue
                    if key in ("inherits", "is_class") and not re.match(r'\s*"Z',
                                                                          arguments[index]):
                        continue
                line = numbers[text.count("\n", 0, match.start())]
                sites[key].append("%s:%d" % (path, line))
    return sites


def check_by_name(tree, problems):
    """The dependencies by name stay within their pins: more than a pin fails at every site of
    that kind, fewer asks for the pin to be lowered."""
    PINS.update(inherits=PIN_INHERITS, invoke_method=PIN_INVOKE_METHOD, signal=PIN_SIGNAL,
                context_lookup=PIN_CONTEXT_LOOKUP, is_class=PIN_IS_CLASS)
    sites = by_name_sites(tree)
    for key, what, _ in BY_NAME:
        count, pin = len(sites[key]), PINS[key]
        constant = "PIN_" + key.upper()
        if count > pin:
            for site in sites[key]:
                problems.append("%s: one of %d %s in ZekraCore/, more than the %d pinned in "
                                "scripts/check_structure.py (%s): the count only shrinks; "
                                "declare an interface instead" % (site, count, what, pin,
                                                                   constant))
        elif count < pin:
            problems.append("scripts/check_structure.py:1: %d %s in ZekraCore/, fewer than the "
                            "%d pinned: lower %s to %d" % (count, what, pin, constant, count))
    return sites


def check_known_templates(tree, problems):
    for path in walk(tree, "ZekraCore", SOURCE_SUFFIXES):
        if path == KNOWN_TEMPLATES:
            continue
        for number, line in enumerate(read_lines(os.path.join(tree, path)), 1):
            if GUID.search(line):
                problems.append("%s:%d: a GUID literal outside %s" %
                                (path, number, KNOWN_TEMPLATES))


def known_helpers(tree):
    """The names of the functions returning bool or int that the compare and picture headers of
    tests/support declare."""
    names = set()
    for path in COMPARE_HEADERS:
        if not os.path.isfile(os.path.join(tree, path)):
            continue
        for line in read_lines(os.path.join(tree, path)):
            found = CPP_DECLARED.match(line)
            if found and not line.lstrip().startswith(("//", "return")):
                names.add(found.group("name"))
    return names


def check_test_helpers(tree, problems):
    known = known_helpers(tree)
    helper = re.compile(HELPER_NAME + r"\Z")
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
                found = CPP_FUNCTION.search(line) or CPP_LAMBDA.search(line)
                if found and not (found.group("name") in known or
                                  helper.match(found.group("name"))):
                    found = None
            if found:
                problems.append("%s:%d: a private compare helper; use the shared one of "
                                "tests/support (or tests/app/zekraapp_e2e.py)" % (path, number))


# Fixed waits: Qt Test's qWait and qSleep, QThread's sleeps, the standard library's and POSIX
# sleeps in C++; time.sleep in Python; the wait() of a Qt Quick TestCase in QML and JavaScript.
CPP_WAIT = re.compile(r"\b(?:QTest::)?(?:qWait|qSleep)\s*\(|\b(?:QThread::)?(?:msleep|usleep)\s*\("
                      r"|\bQThread::sleep\s*\(|\b(?:std::this_thread::)?sleep_(?:for|until)\s*\("
                      r"|(?<![\w.:>])(?:::)?sleep\s*\(")
PY_WAIT = re.compile(r"\btime\.sleep\s*\(")
QML_WAIT = re.compile(r"(?<![\w])(?:\w+\.)?wait\s*\(")
WAIT_DEFINITION = re.compile(
    r"\b(?:void|bool|int)\s+(?P<name>(?:\w+::)?\w*(?:sleep|wait)\w*\s*\()", re.I)
# A comment names what a wait proves in at least this many words.
COMMENT_WORDS = 3
WORD = re.compile(r"[A-Za-z]{2,}|\d+")


def wait_pattern(path):
    if path.endswith(".py"):
        return PY_WAIT
    if path.endswith((".qml", ".js")):
        return QML_WAIT
    return CPP_WAIT


def comment_text(line, python, start=0):
    """The text of the comment that ends line after column start, or None."""
    marker = "#" if python else "//"
    at = line.find(marker, start)
    if at < 0 or (not python and line[at - 1:at] == ":"):
        return None
    return line[at + len(marker):]


def says_something(text):
    return text is not None and len(WORD.findall(text)) >= COMMENT_WORDS


def comment_block_above(lines, index, python):
    """The text of the comment lines standing directly above lines[index] (no blank line, no
    code between), or None when the line above is no comment line."""
    marker = "#" if python else "//"
    texts = []
    for line in reversed(lines[:index]):
        stripped = line.strip()
        if not stripped.startswith(marker):
            break
        texts.insert(0, stripped[len(marker):])
    return " ".join(texts) if texts else None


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
    """A fixed wait passes when a comment says what it proves, in at least COMMENT_WORDS words:
    a comment after the wait on its own line, or the comment lines standing directly above it
    (no blank line and no code between). When the line above is the head of a one-line if,
    else, while or for, a comment ending that head or the comment lines above it count. A
    comment ending another statement's line says nothing about the wait below it, and an empty
    comment ("//") says nothing at all. A wait that is the body of a C++ or QML one-line while
    loop, or that stands directly in a Python while loop, is the step of a poll that asks its
    condition again: not a fixed wait."""
    for path in walk(tree, "tests", (".h", ".cpp", ".py", ".qml", ".js")):
        if path.startswith(SCRIPT_TESTS):
            continue
        python = path.endswith(".py")
        pattern = wait_pattern(path)
        lines = read_lines(os.path.join(tree, path))
        for index, line in enumerate(lines):
            found = pattern.search(line)
            if not found:
                continue
            stripped = line.lstrip()
            if stripped.startswith("#" if python else "//"):
                continue
            # The definition of a function named like a wait is no wait.
            if re.match(r"(?:def|function)\s", stripped):
                continue
            defined = WAIT_DEFINITION.search(line)
            if defined and defined.start("name") <= found.start() < defined.end():
                continue
            above = lines[index - 1] if index > 0 else ""
            if not python and POLL_HEAD.match(above):
                continue
            if python and python_block_head(lines, index).startswith("while "):
                continue
            if says_something(comment_text(line, python, found.end())):
                continue
            if says_something(comment_block_above(lines, index, python)):
                continue
            if (not python and CONTROL_HEAD.match(above.split("//", 1)[0]) and
                    (says_something(comment_text(above, python)) or
                     says_something(comment_block_above(lines, index - 1, python)))):
                continue
            problems.append("%s:%d: a fixed wait without a comment saying what it proves "
                            "(at least %d words, on its line or directly above)" %
                            (path, index + 1, COMMENT_WORDS))


def unit_graph(includes):
    """The include graph of units: a header and its source are one unit, named by their path
    without suffix; a unit points to the units whose headers it includes."""
    unit = lambda path: os.path.splitext(path)[0]
    edges = {}
    for path, _, _, target in includes:
        edges.setdefault(unit(path), set())
        if target is not None and unit(target) != unit(path):
            edges[unit(path)].add(unit(target))
            edges.setdefault(unit(target), set())
    return edges


def cycles(edges):
    """The strongly connected sets of more than one unit of the graph: each unit of one reaches
    every other through includes."""
    # Tarjan's algorithm without recursion.
    index, low, on_stack, stack, found = {}, {}, set(), [], []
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
                members = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.append(member)
                    if member == node:
                        break
                if len(members) > 1:
                    found.append(members)
    return found


def print_metrics(tree, levels, includes):
    """The upward includes and arrows, then the cycles of units: the largest that spans rooms,
    the largest inside one room (among the units of that room and the includes between them),
    and how many units stand in some cycle of the whole graph."""
    arrows, up_arrows, up_lines = set(), set(), 0
    for path, _, _, target in includes:
        if target is None or room_of(path) in (None, room_of(target)) or room_of(target) is None:
            continue
        arrow = (room_of(path), room_of(target))
        arrows.add(arrow)
        if upward(levels, path, target):
            up_arrows.add(arrow)
            up_lines += 1
    edges = unit_graph(includes)
    whole = cycles(edges)
    across = max([len(c) for c in whole if len({room_of(u + ".h") for u in c}) > 1] + [0])
    within = {}
    for room in levels:
        inner = {u: {v for v in vs if room_of(v + ".h") == room}
                 for u, vs in edges.items() if room_of(u + ".h") == room}
        sizes = sorted((len(c) for c in cycles(inner)), reverse=True)
        if sizes:
            within[room] = sizes
    largest_room = max(within, key=lambda r: (within[r][0], r), default=None)
    print("metrics: %d upward includes; %d of %d arrows between rooms run upward; "
          "%d exceptions listed (pinned at %d)" %
          (up_lines, len(up_arrows), len(arrows), len(read_exceptions(tree)), EXCEPTION_LINES))
    print("metrics: largest cycle across rooms: %d units; largest within a room: %d units (%s); "
          "%d of %d units in some cycle" %
          (across, within[largest_room][0] if largest_room else 0, largest_room or "none",
           sum(len(c) for c in whole), len(edges)))
    if within:
        print("  within rooms (units in each cycle): " + "; ".join(
            "%s %s" % (room, ", ".join(map(str, sizes)))
            for room, sizes in sorted(within.items(), key=lambda item: -item[1][0])))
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
    problems = []
    includes = core_includes(tree, levels, problems)
    if list_upward:
        for path, _, header, target in includes:
            if target is not None and upward(levels, path, target):
                print("%s:%s" % (path, header))
        return 0
    check_folders(tree, problems)
    check_rooms(tree, levels, includes, problems)
    check_exception_count(tree, problems)
    check_forward_declarations(tree, levels, problems)
    by_name = check_by_name(tree, problems)
    check_known_templates(tree, problems)
    check_test_helpers(tree, problems)
    check_fixed_waits(tree, problems)
    if metrics:
        print_metrics(tree, levels, includes)
        print("metrics: dependencies by name in ZekraCore/: " + "; ".join(
            "%d %s (pinned at %d)" % (len(by_name[key]), what, PINS[key])
            for key, what, _ in BY_NAME))
    for problem in problems:
        print(problem)
    if problems:
        print("check-structure: %d problems" % len(problems))
        return 1
    print("check-structure: the rooms and the house rules hold")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
