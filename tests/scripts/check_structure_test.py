#!/usr/bin/env python3
"""The structure check (scripts/check-structure.sh) on small trees of its own.

Each case writes a tree of three rooms (runtime, document, and the peers geo and canvas) with
its room table and exceptions, adds or changes a few files, runs the check and compares the
exit code and the offenders it names (path and line). The check runs from a copy of the
scripts whose pinned exception count is the tree's own, or the one a case gives.

Usage: check_structure_test.py CHECK_SCRIPT
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-structure.sh")

ORDER = """# rooms
runtime
document
geo canvas
startup
"""

BASE = {
    "cmake/room-order.txt": ORDER,
    "cmake/room-exceptions.txt": "# none yet\n",
    "ZekraCore/runtime/ZEngine.h": "#pragma once\n",
    "ZekraCore/runtime/ZEngine.cpp": '#include "runtime/ZEngine.h"\n',
    "ZekraCore/startup/ZStart.cpp":
        '#include "canvas/ZCanvas.h"\n#include "geo/ZMap.h"\n',
    "ZekraCore/document/ZPage.h": '#pragma once\n#include "runtime/ZEngine.h"\n',
    "ZekraCore/document/ZPage.cpp":
        '#include "document/ZPage.h"\n#include "ZLocal.h"\n#include <QString>\n'
        '#include <runtime/ZEngine.h>\n',
    "ZekraCore/document/ZLocal.h": "#pragma once\n",
    "ZekraCore/document/ZKnownTemplates.h":
        'constexpr char kPage[] = "E3A8277A-EA47-455C-91CC-009E17A5B036";\n',
    "ZekraCore/geo/ZMap.h": '#pragma once\n#include "document/ZPage.h"\n',
    "ZekraCore/canvas/ZCanvas.h": "#pragma once\n",
    "tests/support/ZTestCompare.h":
        "inline bool near(double a, double b, double t) { return a - b <= t && b - a <= t; }\n",
    "tests/support/ZTestPictures.h":
        "bool shows(const QImage &image, int x, int y);\nQImage landscape();\n",
    # A test that declares its own copy of a shared compare and waits a fixed time without
    # saying why: the house rules the check enforces must refuse both.
    "tests/document/tst_zpage.cpp": """#include "ZTestCompare.h"
bool near(double a, double b, double t);
void test()
{
    const auto nearestTip = [](int x) { return x; };
    // the request would arrive within this time
    QTest::qWait(50);
    QTest::qWait(20); // no repaint follows
    while (busy())
        QTest::qWait(20);
    if (slow) // the task takes this long
        QThread::msleep(5);
    // A landscape of this test's own is no compare helper.
    landscape();
}
QImage landscape()
{
}
""",
    "tests/qml/tst_zpage.qml": """TestCase {
    function test_page() {
        // had the page closed, it would have done so within this time
        wait(100)
        waitForRendering(page)
    }
}
""",
    "tests/app/zekraapp_e2e.py": "def near_box(a, b, t):\n    return True\n",
    "tests/app/zekraapp_page_path.py": """import time
def wait():
    while True:
        if done():
            return
        time.sleep(0.2)
""",
}


def exception_lines(tree):
    path = os.path.join(tree, "cmake/room-exceptions.txt")
    if not os.path.isfile(path):
        return 0
    with open(path) as f:
        return sum(1 for line in f if line.split("#", 1)[0].strip())


def run(tree, *flags, pinned=None, by_name=None):
    """Runs the check on tree from a copy of the scripts whose EXCEPTION_LINES is pinned (the
    tree's own count when None) and whose pins of dependencies by name are by_name's (a dict
    like {"PIN_SIGNAL": 1}; 0 for each pin it leaves out)."""
    scripts = tempfile.mkdtemp()
    try:
        shutil.copy(CHECK, scripts)
        source = os.path.join(os.path.dirname(CHECK), "check_structure.py")
        with open(source) as f:
            text = f.read()
        count = exception_lines(tree) if pinned is None else pinned
        text, replaced = re.subn(r"^EXCEPTION_LINES = \d+$", "EXCEPTION_LINES = %d" % count,
                                 text, flags=re.M)
        assert replaced == 1, "no EXCEPTION_LINES in " + source
        pins = by_name or {}
        text, replaced = re.subn(r"^(PIN_\w+) = \d+$",
                                 lambda m: "%s = %d" % (m.group(1), pins.get(m.group(1), 0)),
                                 text, flags=re.M)
        assert replaced == 5, "not five PIN_ constants in " + source
        with open(os.path.join(scripts, "check_structure.py"), "w") as f:
            f.write(text)
        result = subprocess.run(["bash", os.path.join(scripts, os.path.basename(CHECK)), *flags,
                                 tree], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                universal_newlines=True)
    finally:
        shutil.rmtree(scripts)
    return result.returncode, result.stdout


def offenders(output):
    """The "<path>:<line>" of every offender line of the output."""
    return sorted(":".join(line.split(":")[:2]) for line in output.splitlines()
                  if line.startswith(("ZekraCore/", "tests/", "cmake/", "scripts/")))


class CheckStructureTest(unittest.TestCase):
    def tree(self, changes):
        folder = tempfile.mkdtemp()
        self.addCleanup(subprocess.run, ["rm", "-rf", folder])
        files = dict(BASE)
        files.update(changes)
        for path, text in files.items():
            if text is None:
                continue
            os.makedirs(os.path.join(folder, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(folder, path), "w") as f:
                f.write(text)
        return folder

    def test_cases(self):
        # (what, changed files, exit code, offenders[, pinned exception count])
        cases = [
            ("the base tree passes: own folder, earlier rooms, start-up, allowed waits",
             {}, 0, []),
            ("an include into a later room",
             {"ZekraCore/document/ZPage.cpp": '#include "document/ZPage.h"\n'
                                              '#include "geo/ZMap.h"\n'},
             1, ["ZekraCore/document/ZPage.cpp:2"]),
            ("an include into a peer room",
             {"ZekraCore/canvas/ZCanvas.h": '#pragma once\n#include "geo/ZMap.h"\n'},
             1, ["ZekraCore/canvas/ZCanvas.h:2"]),
            ("a room including the start-up room",
             {"ZekraCore/runtime/ZEngine.cpp": '#include "startup/ZStart.h"\n',
              "ZekraCore/startup/ZStart.h": "#pragma once\n"},
             1, ["ZekraCore/runtime/ZEngine.cpp:1"]),
            ("a listed upward include",
             {"ZekraCore/document/ZPage.cpp": '#include "geo/ZMap.h"\n',
              "cmake/room-exceptions.txt": "ZekraCore/document/ZPage.cpp:geo/ZMap.h\n"},
             0, []),
            ("an exception no longer needed",
             {"cmake/room-exceptions.txt": "# left\nZekraCore/document/ZPage.cpp:geo/ZMap.h\n"},
             1, ["cmake/room-exceptions.txt:2"]),
            ("a GUID literal outside the known templates",
             {"ZekraCore/canvas/ZCanvas.cpp":
              'const char *k = "{0be43826-a3ba-434c-9562-9f8b6c6551dc}";\n'},
             1, ["ZekraCore/canvas/ZCanvas.cpp:1"]),
            ("private compare helpers in tests",
             {"tests/view/tst_zview.cpp": "int x;\nstatic bool nearRect(const QRectF &a,\n"
                                          "                     const QRectF &b)\n{\n}\n"
                                          "const auto isDarkPixel = [](QRgb p) { return p; };\n"
                                          "static bool nearPoint(QPointF a, QPointF b) "
                                          "{ return a == b; }\n",
              "tests/app/zekraapp_view_path.py": "def same_colour(a, b):\n    return a == b\n"},
             1, ["tests/app/zekraapp_view_path.py:1", "tests/view/tst_zview.cpp:2",
                 "tests/view/tst_zview.cpp:6", "tests/view/tst_zview.cpp:7"]),
            ("fixed waits without a comment",
             {"tests/view/tst_zview.cpp": "void f()\n{\n    QTest::qWait(300);\n}\n",
              "tests/app/zekraapp_view_path.py": "import time\nfor i in range(3):\n"
                                                 "    time.sleep(0.1)\n"},
             1, ["tests/app/zekraapp_view_path.py:3", "tests/view/tst_zview.cpp:3"]),
            # Each way around the check that it must not let pass.
            ("an include into a later room in angle brackets",
             {"ZekraCore/document/ZPage.h": '#pragma once\n#include <geo/ZMap.h>\n'},
             1, ["ZekraCore/document/ZPage.h:2"]),
            ("a source folder missing from the table, a source file outside every room",
             {"ZekraCore/extra/ZExtra.cpp": '#include "geo/ZMap.h"\n',
              "ZekraCore/extra/deeper/ZDeeper.h": "#pragma once\n",
              "ZekraCore/ZLoose.cpp": "int x;\n"},
             1, ["ZekraCore/ZLoose.cpp:1", "ZekraCore/extra/ZExtra.cpp:1"]),
            ("a new line in the exceptions beyond the pinned count",
             {"ZekraCore/document/ZPage.cpp": '#include "geo/ZMap.h"\n',
              "cmake/room-exceptions.txt": "ZekraCore/document/ZPage.cpp:geo/ZMap.h\n"},
             1, ["cmake/room-exceptions.txt:1"], 0),
            ("a line removed from the exceptions without lowering the pin",
             {}, 1, ["cmake/room-exceptions.txt:1"], 1),
            ("an empty comment, a word or two, and comments about something else",
             {"tests/view/tst_zview.cpp": "void f()\n{\n    QTest::qWait(500); //\n"
                                          "    QTest::qWait(500); // as above\n"
                                          "    click(); // the click opens the menu\n"
                                          "    QTest::qWait(500);\n"
                                          "    // the menu would close within this time\n"
                                          "\n"
                                          "    QTest::qWait(500);\n}\n",
              "tests/app/zekraapp_view_path.py": "import time\ntime.sleep(0.1)  #\n"},
             1, ["tests/app/zekraapp_view_path.py:2", "tests/view/tst_zview.cpp:3",
                 "tests/view/tst_zview.cpp:4", "tests/view/tst_zview.cpp:6",
                 "tests/view/tst_zview.cpp:9"]),
            ("sleeps of Qt Test, QThread, the standard library and QML waits count as fixed",
             {"tests/view/tst_zview.cpp": "void f()\n{\n    QTest::qSleep(100);\n"
                                          "    QThread::msleep(100);\n    QThread::usleep(100);\n"
                                          "    QThread::sleep(1);\n"
                                          "    std::this_thread::sleep_for(kStep);\n"
                                          "    std::this_thread::sleep_until(kThen);\n"
                                          "    sleep_for(kStep);\n}\n",
              "tests/qml/tst_zview.qml": "TestCase {\n    function test_view() {\n"
                                         "        wait(100)\n        testCase.wait(50)\n"
                                         "    }\n}\n"},
             1, ["tests/qml/tst_zview.qml:3", "tests/qml/tst_zview.qml:4"] +
             ["tests/view/tst_zview.cpp:%d" % line for line in range(3, 10)]),
            ("a second definition of a known helper name or a private ...Near helper",
             {"tests/view/tst_zview.cpp": "bool shows(const QImage &image, int x, int y)\n{\n}\n"
                                          "static bool darkNear(const QImage &image, int x,\n"
                                          "                     int y)\n{\n}\n",
              "tests/app/zekraapp_view_path.py": "def dark_near(image, x, y):\n    pass\n"},
             1, ["tests/app/zekraapp_view_path.py:1", "tests/view/tst_zview.cpp:1",
                 "tests/view/tst_zview.cpp:4"]),
            # The spellings that hid an include or a dependency from the check before.
            ("a comment, a macro or a line continuation inside an include",
             {"ZekraCore/document/ZPage.cpp": '#include "document/ZPage.h"\n'
                                              '#include /* the map */ "geo/ZMap.h"\n'
                                              '#define MAP "geo/ZMap.h"\n#include MAP\n'
                                              '#include \\\n    "geo/ZMap.h"\n'
                                              '#\\\ninclude "canvas/ZCanvas.h"\n'
                                              '/* #include "geo/ZMap.h"\n'
                                              '#include "canvas/ZCanvas.h" */\n'
                                              '#include "ZLocal.h" // "geo/ZMap.h"\n'},
             1, ["ZekraCore/document/ZPage.cpp:2", "ZekraCore/document/ZPage.cpp:4",
                 "ZekraCore/document/ZPage.cpp:5", "ZekraCore/document/ZPage.cpp:7"]),
            ("an upward include inside an .inl and an .hpp",
             {"ZekraCore/document/ZPage.inl": '#include "geo/ZMap.h"\n',
              "ZekraCore/document/ZPageTools.hpp": '#pragma once\n#include <canvas/ZCanvas.h>\n'},
             1, ["ZekraCore/document/ZPage.inl:1", "ZekraCore/document/ZPageTools.hpp:2"]),
            ("relative includes that climb out of the core (to the program, to the tests)",
             {"ZekraCore/document/ZPage.cpp": '#include "document/ZPage.h"\n'
                                              '#include "../../app/ZMainWindow.h"\n'
                                              '#include "../../tests/support/ZTestCompare.h"\n'
                                              '#include "../runtime/ZEngine.h"\n',
              "app/ZMainWindow.h": "#pragma once\n"},
             1, ["ZekraCore/document/ZPage.cpp:2", "ZekraCore/document/ZPage.cpp:3",
                 "ZekraCore/document/ZPage.cpp:4"]),
            ("a local declaration of a higher room's function; its own and lower ones pass",
             {"ZekraCore/document/ZPage.cpp": '#include "document/ZPage.h"\n'
                                              "void startCore(int argc,\n"
                                              "               char **argv);\n"
                                              "int engineCount();\nstatic int pageCount();\n"
                                              "void usePages() { startCore(0, nullptr); }\n",
              "ZekraCore/startup/ZStart.cpp": '#include "canvas/ZCanvas.h"\n'
                                              "void startCore(int, char **)\n{\n}\n",
              "ZekraCore/runtime/ZEngine.cpp": "int engineCount() { return 1; }\n"
                                               "int pageCount()\n{\n    return 0;\n}\n"},
             1, ["ZekraCore/document/ZPage.cpp:2"]),
            ("a method called by a literal name, a class tested by name (inherits and "
             "isClass), an old-style connection and a context lookup by name beyond their pins",
             {"ZekraCore/document/ZPage.cpp":
              '#include "document/ZPage.h"\nvoid undoText(QObject *o)\n{\n'
              '    QMetaObject::invokeMethod(o, "undo");\n'
              '    QMetaObject::invokeMethod(o->parent(),\n                              "redo");\n'
              '    QMetaObject::invokeMethod(o, [o] { o->deleteLater(); });\n'
              '    if (o->inherits("ZShape") || o->inherits("QQuickItem"))\n        return;\n'
              '    if (ZGrabObject::isClass(o, "ZShape") || ZGrabObject::isClass(o, name))\n'
              '        return;\n'
              '    connect(o, SIGNAL(done()), o, SLOT(deleteLater()));\n'
              '    engine()->contextProperty(QStringLiteral("zMainWindow"));\n'
              '    engine()->contextProperty(name);\n'
              '    // QMetaObject::invokeMethod(o, "commented");\n}\n'},
             1, ["ZekraCore/document/ZPage.cpp:10", "ZekraCore/document/ZPage.cpp:12",
                 "ZekraCore/document/ZPage.cpp:13", "ZekraCore/document/ZPage.cpp:4",
                 "ZekraCore/document/ZPage.cpp:5", "ZekraCore/document/ZPage.cpp:8"]),
            ("a pin above its count asks to be lowered",
             {}, 1, ["scripts/check_structure.py:1"], None, {"PIN_SIGNAL": 1}),
        ]
        for what, changes, code, named, *pinned in cases:
            with self.subTest(what):
                tree = self.tree(changes)
                exit_code, output = run(tree, pinned=pinned[0] if pinned else None,
                                        by_name=pinned[1] if len(pinned) > 1 else None)
                self.assertEqual(exit_code, code, output)
                self.assertEqual(offenders(output), named, output)

    def test_counts_exceptions_and_cycles(self):
        tree = self.tree({
            "ZekraCore/document/ZPage.cpp": '#include "geo/ZMap.h"\n',
            "cmake/room-exceptions.txt": "ZekraCore/document/ZPage.cpp:geo/ZMap.h\n"})
        # Three units of document include each other round: a cycle within the room.
        for name, other in [("ZA", "ZB"), ("ZB", "ZC"), ("ZC", "ZA")]:
            with open(os.path.join(tree, "ZekraCore/document/%s.h" % name), "w") as f:
                f.write('#pragma once\n#include "document/%s.h"\n' % other)
        exit_code, output = run(tree, "--metrics")
        self.assertEqual(exit_code, 0, output)
        self.assertIn("1 upward includes, 1 of them listed", output)
        self.assertIn("1 exceptions listed (pinned at 1)", output)
        # ZPage includes ZMap, whose header includes ZPage's: one cycle of two units across
        # rooms; ZA, ZB and ZC make the largest within a room; five units stand in cycles.
        self.assertIn("largest cycle across rooms: 2 units; largest within a room: 3 units "
                      "(document); 5 of", output)
        exit_code, output = run(tree, "--list-upward")
        self.assertEqual((exit_code, output), (0, "ZekraCore/document/ZPage.cpp:geo/ZMap.h\n"))

    def test_unreadable_tree(self):
        for what, changes in [("no room table", {"cmake/room-order.txt": None}),
                              ("a room that is no folder",
                               {"cmake/room-order.txt": ORDER + "Store\n"})]:
            with self.subTest(what):
                exit_code, output = run(self.tree(changes))
                self.assertEqual(exit_code, 2, output)


if __name__ == "__main__":
    unittest.main()
