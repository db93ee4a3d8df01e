#!/usr/bin/env python3
"""End-to-end path from the welcome dialog on the real program, driven by X input as a user
would:

1. ZekraApp started without a document shows the welcome dialog; its screen is saved as a PNG
   into OUTPUT_FOLDER;
2. a click on the new-document tile (the first tile of the recent list) closes the welcome
   dialog and opens the new-document dialog;
3. Enter accepts it: no dialog is left and the new page shows in the main window (a white
   area in its middle, which was not there before);
4. Ctrl+Q ends the program with exit code 0.

Usage: zekraapp_welcome_path.py PROGRAM OUTPUT_FOLDER
Runs on the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is
bounded; the program is killed if it outlives them.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, arguments, fail, keys_to, new_page_from_welcome, save_screenshot,
    start, wait_for, wait_for_welcome)


def welcome_path(program, folders, output_folder, screen):
    app, main = start(program, folders, "welcome-path", screen)
    with app:
        welcome = wait_for_welcome(screen, app)
        window, x, y, width, height = welcome
        # The dialog is drawn once its dark caption shows.
        caption = (x + 300, y + 17 + 20)
        if not wait_for(lambda: screen.pixel(screen.pixels(), *caption) != (0, 0, 0),
                        STEP_TIMEOUT, app):
            fail("the welcome dialog was not drawn", app.end())
        save_screenshot(screen, output_folder, "welcome_dialog.png")

        # 2 and 3: the new-document tile, Enter, and the page.
        new_page_from_welcome(screen, app, main, welcome)
        save_screenshot(screen, output_folder, "welcome_new_page.png")

        # 4: Ctrl+Q.
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")


def main():
    program, output_folder = arguments(["PROGRAM", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        screen = Screen()
        welcome_path(program, folders, output_folder, screen)
        screen.close()
    print("PASS: welcome shown, new-document tile and Enter made a new page, clean exit on "
          "Ctrl+Q")


if __name__ == "__main__":
    main()
