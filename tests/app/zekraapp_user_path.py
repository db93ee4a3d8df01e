#!/usr/bin/env python3
"""End-to-end user path on the real program, driven by X input as a user would:

1. ZekraApp started with a ".zis" document on its command line shows that document's page
   (its red rectangle appears on the screen, and no welcome dialog opens);
2. a mouse drag of the red rectangle moves it;
3. the close request then leaves the program running with the save reminder open;
4. started again on the unmodified document, the close request ends it with exit code 0.

Usage: zekraapp_user_path.py PROGRAM MAKE_DOCUMENT
MAKE_DOCUMENT is the helper that writes the document (zekra_make_document). Runs on the X
display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the
program is killed if it outlives them.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    TIMEOUT, Screen, arguments, dialogs, fail, keeps_running, main_takes_mouse, make_document,
    red_box, start, wait_for)

# The title bar and the property strip lie above this row; the strip shows previews of the
# selected symbol, which must not count as the rectangle on the page.
PAGE_TOP = 120
# Seconds the program must still run with the reminder open: it waits for the user's answer
# instead of ending. Nothing shows that it would not end later; the script looks this long.
REMINDER_HOLD = 0.5


def show_document(program, document, folders, name, screen):
    """Starts the program on document and waits for its page; gives the program, its main
    window and the red rectangle's box on the screen."""
    app, main = start(program, folders, name, screen, document)
    box = wait_for(lambda: red_box(screen, PAGE_TOP), TIMEOUT, app)
    if box is None:
        fail("the document's page did not show its red rectangle", app.end())
    # The window takes no mouse input in its first half second.
    main = main_takes_mouse(screen, app, main)
    return app, main, red_box(screen, PAGE_TOP) or box


def main():
    program, make_program = arguments(["PROGRAM", "MAKE_DOCUMENT"])
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()

        # 1-3: show, drag, close with the change unsaved.
        app, main, box = show_document(program, document, folders, "edited", screen)
        try:
            if dialogs(screen, app):
                fail("a dialog opened over the document", app.end())
            left, top, right, bottom = box
            start_point = ((left + right) // 2, (top + bottom) // 2)
            screen.drag(start_point, (start_point[0] + 90, start_point[1] + 70))
            moved = wait_for(lambda: (red_box(screen, PAGE_TOP) or box)[:2] != box[:2]
                             and red_box(screen, PAGE_TOP), 10, app)
            if not moved:
                fail("the drag did not move the rectangle (still at %s)" % (box,), app.end())
            if moved[0] <= left or moved[1] <= top:
                fail("the rectangle moved the wrong way: %s -> %s" % (box, moved), app.end())
            screen.send_close_request(main[0])
            reminder = wait_for(lambda: dialogs(screen, app), 10, app)
            if not app.running():
                fail("the program ended with unsaved changes", app.end())
            if not reminder:
                fail("no save reminder opened on the close request", app.end())
            if not keeps_running(app, REMINDER_HOLD):
                fail("the program ended while the reminder was open", app.end())
        finally:
            app.end()

        # 4: the unmodified document ends on the close request.
        app, main, box = show_document(program, document, folders, "unmodified", screen)
        with app:
            screen.send_close_request(main[0])
        app.wait_exit("the close request")
        screen.close()
    print("PASS: document shown, rectangle dragged, reminder on close, clean exit unmodified")


if __name__ == "__main__":
    main()
