#!/usr/bin/env python3
"""End-to-end check of the program: it starts, shows its main window and, when the window
gets the close request a window manager sends (WM_DELETE_WINDOW), shuts the core down and
exits with code 0.

Usage: zekraapp_close_window.py PROGRAM
Runs on the X display named by DISPLAY (the tests' Xvfb, which has no window manager). Every
wait is bounded; the program is killed if it outlives them.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    TIMEOUT, Screen, arguments, dialogs, fail, start, wait_for)


def close_window(program, folders, screen):
    """Starts the program on empty template and resource folders, closes the welcome dialog and
    then the main window by the close request; gives the program's output."""
    empty = {}
    for name in ("Template", "Resource"):
        empty[name] = os.path.join(folders, name)
        os.mkdir(empty[name])
    app, main = start(program, folders, "close-window", screen, resources=empty["Resource"],
                      templates=empty["Template"])
    with app:
        # The welcome dialog is modal: the user closes it before the main window takes a close
        # request.
        dialog = wait_for(lambda: dialogs(screen, app), TIMEOUT, app)
        if dialog:
            screen.send_close_request(dialog[0][0])
            wait_for(lambda: not dialogs(screen, app), TIMEOUT, app)
        screen.send_close_request(main[0])
    app.wait_exit("the close request")
    return app.text


def main():
    (program,) = arguments(["PROGRAM"])
    with tempfile.TemporaryDirectory() as folders:
        screen = Screen()
        output = close_window(program, folders, screen)
        screen.close()
    if b"open the welcome dialog" not in output:
        fail("the welcome dialog was not requested", output)
    print("PASS: window shown, closed by WM_DELETE_WINDOW, exit code 0, core shut down")


if __name__ == "__main__":
    main()
