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
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The X helpers of the new-document path serve this path too.
from zekraapp_new_document_path import (  # noqa: E402
    STEP_TIMEOUT, WELCOME_WIDTH, Screen, fail, keys_to, other_windows, save_screenshot, start,
    wait_for, wait_for_welcome)

# The new-document tile, from the welcome dialog's top left corner: the content starts at
# (17, 67); the recent list's first tile lies below its title, about 135 to 245 px down, and
# spans the 223-pixel panel less its side margins.
NEW_TILE = (17 + 111, 67 + 125)
# Share of pure white pixels in the middle of the main window once the page shows.
PAGE_SHARE = 0.5


def white_share(screen, main):
    """Share of pure white pixels in a 200 x 200 box in the middle of the main window."""
    data = screen.pixels()
    cx, cy = main[1] + main[3] // 2, main[2] + main[4] // 2
    white = total = 0
    for y in range(cy - 100, cy + 100, 4):
        for x in range(cx - 100, cx + 100, 4):
            total += 1
            if screen.pixel(data, x, y) == (255, 255, 255):
                white += 1
    return white / total


def welcome_path(program, folders, output_folder, screen):
    app, main = start(program, folders, "welcome-path", screen)
    try:
        window, x, y, width, height = wait_for_welcome(screen, app)
        # The dialog is drawn once its dark caption shows.
        caption = (x + 300, y + 17 + 20)
        if not wait_for(lambda: screen.pixel(screen.pixels(), *caption) != (0, 0, 0),
                        STEP_TIMEOUT, app):
            fail("the welcome dialog was not drawn", app.end())
        save_screenshot(screen, output_folder, "welcome_dialog.png")

        # 2: the new-document tile.
        screen.click(x + NEW_TILE[0], y + NEW_TILE[1])
        dialog = wait_for(lambda: [w for w in other_windows(screen, app, main)
                                   if w[3] != WELCOME_WIDTH], STEP_TIMEOUT, app)
        if not dialog:
            fail("the new-document tile opened no new-document dialog", app.end())
        if not wait_for(lambda: not [w for w in other_windows(screen, app, main)
                                     if w[3] == WELCOME_WIDTH], STEP_TIMEOUT, app):
            fail("the welcome dialog stayed open over the new-document dialog", app.end())
        before = white_share(screen, main)

        # 3: Enter, and the page.
        time.sleep(0.5)  # a new window takes keys once its content has its focus
        keys_to(screen, dialog[0][0], "Return")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Enter did not accept the new-document dialog", app.end())
        if not wait_for(lambda: white_share(screen, main) >= PAGE_SHARE, STEP_TIMEOUT, app):
            fail("the new page did not show (white share %.2f before, %.2f now)"
                 % (before, white_share(screen, main)), app.end())
        save_screenshot(screen, output_folder, "welcome_new_page.png")

        # 4: Ctrl+Q.
        keys_to(screen, main[0], "q", ["Control_L"])
    except BaseException:
        app.end()
        raise
    app.wait_exit("Ctrl+Q")


def main():
    if len(sys.argv) != 3:
        fail("usage: zekraapp_welcome_path.py PROGRAM OUTPUT_FOLDER")
    program, output_folder = sys.argv[1:3]
    if not os.environ.get("DISPLAY"):
        fail("no X display (run the tests under xvfb-run)")
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        screen = Screen()
        welcome_path(program, folders, output_folder, screen)
        screen.xdisplay.close()
    print("PASS: welcome shown, new-document tile and Enter made a new page, clean exit on "
          "Ctrl+Q")


if __name__ == "__main__":
    main()
