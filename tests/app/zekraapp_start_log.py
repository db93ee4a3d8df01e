#!/usr/bin/env python3
"""End-to-end check of what the real program prints while it starts: ZekraApp started with a
".zis" document on its command line shows the document's page (its red rectangle appears on
the screen), and up to that moment and for a few seconds after, with no user input at all, it prints
no warning, critical or fatal message of its own or of Qt's QML engine.

Each message carries its type and category (QT_MESSAGE_PATTERN), so debug lines pass and
warnings are told apart. Lines without them come from elsewhere (Mesa, the GL driver) and
messages of other Qt categories (the X platform, for example) are no failure: both are listed.

Usage: zekraapp_start_log.py PROGRAM MAKE_DOCUMENT
MAKE_DOCUMENT is the helper that writes the document (zekra_make_document). Runs on the X
display named by DISPLAY (the tests' Xvfb). Every wait is bounded; the program is killed
at the end.
"""
import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    TIMEOUT, Screen, arguments, fail, make_document, red_box, start, wait_for)

# The title bar and the property strip lie above this row.
PAGE_TOP = 120
# Seconds the program runs on after its page shows, so that what it does after its first
# picture (delayed start-up work, the first frames) is printed too. Nothing marks the end of
# that work: the script proves that no warning comes within these seconds.
SETTLE = 3
# type|category|message, as QT_MESSAGE_PATTERN below prints each message.
PATTERN = "%{type}|%{category}|%{message}"
MESSAGE = re.compile(r"^(debug|info|warning|critical|fatal)\|([^|]*)\|(.*)$")
FAILING_TYPES = ("warning", "critical", "fatal")


def ours_or_qml(category):
    """Whether a message of category comes from the program or from Qt's QML engine: the
    default category (qWarning() and the QML engine's own warnings), the QML and JavaScript
    console categories, the engine's "qt.qml" categories and the program's "zekra" ones."""
    return (category in ("default", "qml", "js") or category.startswith("qt.qml")
            or category.startswith("zekra"))


def main():
    program, make_program = arguments(["PROGRAM", "MAKE_DOCUMENT"])
    os.environ["QT_MESSAGE_PATTERN"] = PATTERN
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        app, _main = start(program, folders, "start", screen, document)
        with app:
            if wait_for(lambda: red_box(screen, PAGE_TOP), TIMEOUT, app) is None:
                fail("the document's page did not show its red rectangle", app.end())
            # Proves the program keeps running and logs nothing more once its page shows:
            # nothing marks the absence of a late warning or an exit, so a settling time is given.
            time.sleep(SETTLE)
            if not app.running():
                fail("the program ended by itself after showing its page", app.end())
            app.output_file.flush()
            with open(app.output_file.name, "rb") as log:
                output = log.read()
        app.end()
        screen.close()

    failures, others = [], []
    for line in output.decode("utf-8", "replace").splitlines():
        match = MESSAGE.match(line)
        if match is None:
            if line.strip():
                others.append(line)
            continue
        kind, category = match.group(1), match.group(2)
        if kind not in FAILING_TYPES:
            continue
        (failures if ours_or_qml(category) else others).append(line)
    for line in others:
        print("other output: " + line)
    if failures:
        fail("the start printed %d warning(s):\n%s" % (len(failures), "\n".join(failures)),
             output)
    print("PASS: the start with a document printed no warning of the program or the QML engine"
          " (%d other line(s) listed)" % len(others))


if __name__ == "__main__":
    main()
