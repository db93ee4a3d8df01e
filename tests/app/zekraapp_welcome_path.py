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
Then, started again, the keys of the main window work while the welcome dialog holds the
keyboard (it is a window of its own):
5. Ctrl+N closes it and opens the new-document dialog, which Escape closes; the hint of the
   empty window opens the welcome dialog again by its "从模板新建";
6. Ctrl+O closes it and opens the file dialog, which Escape closes; the hint opens the welcome
   dialog again;
7. Ctrl+Q ends the program with exit code 0.

Usage: zekraapp_welcome_path.py PROGRAM OUTPUT_FOLDER
Runs on the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is
bounded; the program is killed if it outlives them.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, arguments, fail, hint_buttons, is_welcome, keys_to, new_page_from_welcome,
    other_windows, save_screenshot, start, wait_for, wait_for_welcome, wait_opened, welcome_windows,
    window_opened)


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


def key_on_welcome(screen, app, main, welcome, key, what):
    """Presses Ctrl and key on the welcome dialog: it goes, and the dialog named what opens
    and is drawn; Escape closes that again."""
    beneath = screen.pixels()
    keys_to(screen, welcome[0], key, ["Control_L"])
    opened = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                               if not is_welcome(screen, w)],
                         STEP_TIMEOUT, beneath)
    if not opened:
        fail("Ctrl+%s on the welcome dialog opened no %s" % (key.upper(), what), app.end())
    dialog, beneath = opened
    if not wait_for(lambda: not welcome_windows(screen, app), STEP_TIMEOUT, app):
        fail("Ctrl+%s left the welcome dialog open" % key.upper(), app.end())
    if window_opened(screen, app, dialog[0], beneath) is None:
        fail("the %s did not settle on the screen" % what, app.end())
    keys_to(screen, dialog[0][0], "Escape")
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("Escape did not close the " + what, app.end())


def welcome_again(screen, app, main):
    """The hint of the empty window opens the welcome dialog again by its third button."""
    buttons = hint_buttons(screen, app, main)
    if not buttons:
        fail("the empty window shows no hint", app.end())
    screen.click(*buttons[2])
    return wait_for_welcome(screen, app)


def welcome_keys(program, folders, screen):
    app, main = start(program, folders, "welcome-keys", screen)
    with app:
        welcome = wait_for_welcome(screen, app)
        # 5 and 6: Ctrl+N and Ctrl+O.
        key_on_welcome(screen, app, main, welcome, "n", "new-document dialog")
        welcome = welcome_again(screen, app, main)
        key_on_welcome(screen, app, main, welcome, "o", "file dialog")
        welcome = welcome_again(screen, app, main)
        # 7: Ctrl+Q.
        keys_to(screen, welcome[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q on the welcome dialog")


def main():
    program, output_folder = arguments(["PROGRAM", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        screen = Screen()
        welcome_path(program, folders, output_folder, screen)
        welcome_keys(program, folders, screen)
        screen.close()
    print("PASS: welcome shown, new-document tile and Enter made a new page, clean exit on "
          "Ctrl+Q; Ctrl+N, Ctrl+O and Ctrl+Q worked on the welcome dialog, the last with a clean "
          "exit")


if __name__ == "__main__":
    main()
