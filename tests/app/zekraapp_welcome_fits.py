#!/usr/bin/env python3
"""The welcome dialog on small screens, on the real program driven by X input as a user would.
For each screen size below the script starts its own Xvfb of that size (without a window
manager) and there:

1. ZekraApp started without a document shows the welcome dialog within the screen, its
   close cross drawn on the screen; the screen is saved as a PNG into OUTPUT_FOLDER;
2. a click on the cross closes the dialog and leaves the main window; the window manager's
   close request then ends the program with exit code 0;
3. started again, Escape closes the welcome dialog; the close request ends the program with
   exit code 0.

Usage: zekraapp_welcome_fits.py PROGRAM OUTPUT_FOLDER
Every wait is bounded; the program and the Xvfb servers are ended if they outlive them.
"""
import os
import select
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, TIMEOUT, WELCOME_CLOSE, Screen, arguments, fail, keys_to, main_window,
    save_screenshot, start, wait_for, wait_for_welcome, welcome_windows)

SCREENS = ["1280x720", "1366x768"]


class OwnDisplay:
    """An Xvfb server with one screen of size ("<width>x<height>"), named by DISPLAY while the
    with block on it runs."""

    def __init__(self, size):
        self.size = size
        self.previous = os.environ.get("DISPLAY")
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], TIMEOUT)
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                self.stop()
                fail("no Xvfb of %s started" % size)
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip()

    def __enter__(self):
        os.environ["DISPLAY"] = self.name
        return self

    def __exit__(self, kind, value, trace):
        if self.previous is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self.previous
        self.stop()
        return False

    def stop(self):
        if self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()


def shown_welcome(program, folders, name, screen):
    """Starts the program without a document and waits for its welcome dialog, which must lie
    on the screen with its close cross drawn; gives the program, the main window, the dialog
    and the centre of its cross."""
    app, main = start(program, folders, name, screen)
    with app:
        welcome = wait_for_welcome(screen, app)
        _window, x, y, width, height = welcome
        if x < 0 or y < 0 or x + width > screen.width or y + height > screen.height:
            fail("the welcome dialog (%d, %d, %d x %d) passes the %d x %d screen"
                 % (x, y, width, height, screen.width, screen.height), app.end())
        cross = (x + width + WELCOME_CLOSE[0], y + WELCOME_CLOSE[1])
        # The cross is drawn light on the dark caption; its centre is where its strokes meet.
        if not wait_for(lambda: min(screen.pixel(screen.pixels(), *cross)) >= 200,
                        STEP_TIMEOUT, app):
            fail("the welcome dialog's close cross is not drawn at %s: %s"
                 % (cross, screen.pixel(screen.pixels(), *cross)), app.end())
    return app, main, welcome, cross


def closed_welcome(screen, app, main, how):
    """Waits for the welcome dialog to go after how (so named in messages) while the main
    window stays; then sends the main window the close request and waits for a clean end."""
    with app:
        if not wait_for(lambda: not welcome_windows(screen, app), STEP_TIMEOUT, app):
            fail(how + " did not close the welcome dialog", app.end())
        if main_window(screen, app) is None:
            fail("the main window went with the welcome dialog after " + how, app.end())
        screen.send_close_request(main[0])
    app.wait_exit("the close request after " + how)


def welcome_on(size, program, folders, output_folder):
    with OwnDisplay(size):
        screen = Screen()
        app, main, welcome, cross = shown_welcome(program, folders, "cross-" + size, screen)
        save_screenshot(screen, output_folder, "welcome_fits_%s.png" % size)
        with app:
            screen.click(*cross)
        closed_welcome(screen, app, main, "a click on the close cross")

        app, main, welcome, cross = shown_welcome(program, folders, "escape-" + size, screen)
        with app:
            keys_to(screen, welcome[0], "Escape")
        closed_welcome(screen, app, main, "Escape")
        screen.close()


def main():
    program, output_folder = arguments(["PROGRAM", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        for size in SCREENS:
            welcome_on(size, program, folders, output_folder)
    print("PASS: on screens of %s the welcome dialog fits with its close cross on the screen; "
          "the cross and Escape close it; clean exits" % ", ".join(SCREENS))


if __name__ == "__main__":
    main()
