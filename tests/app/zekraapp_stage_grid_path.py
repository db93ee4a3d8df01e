#!/usr/bin/env python3
"""End-to-end path through the stage grid on the real program, driven by X input as a user
would:

1. ZekraApp started on a document of three rectangles (red, green and blue) on its main stage
   shows the page;
2. F8 opens the stage grid: the page gives way to tiles, the main stage's tile showing the
   rectangles small; F8 closes it again;
3. View ("窗口") -> "页面" opens it; "新建页面" twice adds two blank stages after the main stage
   (three tiles); the screen is saved as "stage_grid.png" into OUTPUT_FOLDER;
4. the status-bar switch closes the grid (the last new stage, blank, is being edited), and
   opens it again;
5. a double click on the main stage's tile edits it: the grid closes, the rectangles show;
6. Page Down twice goes to the third stage (blank); Page Up steps to the second stage (still
   blank) and again to the main stage (the red rectangle);
7. Ctrl+Q with the unsaved stages brings the save reminder; the program is then ended.

Usage: zekraapp_stage_grid_path.py PROGRAM MAKE_DOCUMENT OUTPUT_FOLDER
Runs on the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is
bounded; the program is killed if it outlives them.
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, TIMEOUT, Screen, arguments, dialogs, fail, keys_to, main_window,
    make_document, other_windows, red_box, save_screenshot, start, wait_for)
from Xlib import X  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

# The title bar and the property strip lie above this row.
PAGE_TOP = 150
# The red rectangle is 200 pixels wide on the page; on the main stage's tile it is a fifth of
# that.
TILE_RED_WIDTH = 100
# The "窗口" title in the menu bar, from the main window's top left corner; the titles stand
# 58 pixels apart from "文件" at 72.
VIEW_TITLE = (72 + 7 * 58, 11)
# "页面" in the open View menu, relative to the title: the tenth entry, below nine entries of
# 26 pixels (the first centred 23 pixels under the title) and three separators of 6.5.
GRID_ENTRY = (30, 23 + 9 * 26 + 3 * 6.5)
# The status bar's switches, 30 pixels square, from the window's bottom right corner: the
# layer switch at the edge, then a 1-pixel splitter, the resource switch, a splitter and the
# stage grid switch.
GRID_SWITCH = (-(30 + 1 + 30 + 1 + 15), -15)
# The grid's top left corner from the red rectangle's on the main stage's tile: the rectangle
# shows about 59 pixels right of the grid's left edge and 91 below its top (an 800 x 600 stage
# on the tile's 174 x 118 picture, the red rectangle at 100, 100).
GRID_ORIGIN = (-59, -91)
# "新建页面" in the grid's bar, from the grid's top left corner.
NEW_STAGE_BUTTON = (12 + 44, 20)


def page_red(screen):
    """The red box below the property strip, or None."""
    return red_box(screen, PAGE_TOP)


def grid_open(screen):
    box = page_red(screen)
    return box if box and box[2] - box[0] < TILE_RED_WIDTH else None


def page_shows_main(screen):
    box = page_red(screen)
    return box if box and box[2] - box[0] >= TILE_RED_WIDTH else None


def wait_or_fail(condition, what, app):
    value = wait_for(condition, STEP_TIMEOUT, app)
    if not value:
        fail(what, app.end())
    time.sleep(0.3)
    return value


def double_click(screen, x, y):
    screen.move(x, y)
    for _ in range(2):
        xtest.fake_input(screen.xdisplay, X.ButtonPress, 1)
        screen.xdisplay.sync()
        time.sleep(0.03)
        xtest.fake_input(screen.xdisplay, X.ButtonRelease, 1)
        screen.xdisplay.sync()
        time.sleep(0.05)
    time.sleep(0.3)


def stage_grid_path(program, document, folders, output_folder, screen):
    app, main = start(program, folders, "stage-grid-path", screen, document)
    with app:
        # 1: the page with its rectangles.
        if not wait_for(lambda: page_shows_main(screen), TIMEOUT, app):
            fail("the document's page did not show its red rectangle", app.end())
        time.sleep(1)  # the window takes no input in its first moments
        main = main_window(screen, app) or main
        window, right, bottom = main[0], main[1] + main[3], main[2] + main[4]

        # 2: F8 opens and closes the grid.
        keys_to(screen, window, "F8")
        wait_or_fail(lambda: grid_open(screen), "F8 did not open the stage grid", app)
        keys_to(screen, window, "F8")
        wait_or_fail(lambda: page_shows_main(screen), "F8 did not close the stage grid", app)

        # 3: View -> "页面", then two new stages.
        title = (main[1] + VIEW_TITLE[0], main[2] + VIEW_TITLE[1])
        screen.click(*title)
        if not wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("a click on the View title opened no menu", app.end())
        time.sleep(0.5)  # the menu's window is mapped before it is drawn
        screen.click(int(title[0] + GRID_ENTRY[0]), int(title[1] + GRID_ENTRY[1]))
        tile = wait_or_fail(lambda: grid_open(screen), "View -> 页面 did not open the grid", app)
        origin = (tile[0] + GRID_ORIGIN[0], tile[1] + GRID_ORIGIN[1])
        for _ in range(2):
            screen.click(origin[0] + NEW_STAGE_BUTTON[0], origin[1] + NEW_STAGE_BUTTON[1])
        time.sleep(1.5)  # the new tiles take their pictures
        if not grid_open(screen):
            fail("the grid closed while stages were added", app.end())
        save_screenshot(screen, output_folder, "stage_grid.png")

        # 4: the status-bar switch closes the grid, which shows the last new stage (a new
        # stage is edited once added), and opens it again.
        switch = (right + GRID_SWITCH[0], bottom + GRID_SWITCH[1])
        screen.click(*switch)
        wait_or_fail(lambda: not page_red(screen), "the status-bar switch did not close the "
                     "grid on the new blank stage", app)
        screen.click(*switch)
        tile = wait_or_fail(lambda: grid_open(screen), "the status-bar switch did not open "
                            "the grid", app)

        # 5: a double click on the main stage's tile edits the main stage.
        double_click(screen, (tile[0] + tile[2]) // 2, (tile[1] + tile[3]) // 2)
        wait_or_fail(lambda: page_shows_main(screen), "a double click on the main stage's tile "
                     "did not edit it", app)

        # 6: Page Down twice reaches the third stage; from there Page Up takes two steps back
        # to the main stage, the first one to the blank second stage.
        keys_to(screen, window, "Next")
        wait_or_fail(lambda: not page_red(screen), "Page Down on the main stage did not go "
                     "to the blank second stage", app)
        keys_to(screen, window, "Next")
        time.sleep(1)
        keys_to(screen, window, "Prior")
        time.sleep(1)
        if page_red(screen):
            fail("Page Up on the third stage went to the main stage, not the second", app.end())
        keys_to(screen, window, "Prior")
        wait_or_fail(lambda: page_shows_main(screen), "Page Up on the second stage did not "
                     "go to the main stage", app)

        # 7: Ctrl+Q asks to save the new stages.
        keys_to(screen, window, "q", ["Control_L"])
        if not wait_for(lambda: dialogs(screen, app), STEP_TIMEOUT, app):
            fail("Ctrl+Q with unsaved stages brought no save reminder", app.end())
        app.end()


def main():
    program, make_program, output_folder = arguments(["PROGRAM", "MAKE_DOCUMENT",
                                                      "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        stage_grid_path(program, document, folders, output_folder, screen)
        screen.close()
    print("PASS: F8, View -> 页面 and the status-bar switch open and close the stage grid, "
          "two stages were added, a double click edited one, Page Up and Page Down stepped "
          "through the stages")


if __name__ == "__main__":
    main()
