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
    STEP_TIMEOUT, Screen, TIMEOUT, arguments, dialogs, fail, keys_to, main_window, make_document,
    other_windows, picture_changed, red_box, save_screenshot, start, startup_mask_over, wait_for,
    wait_settled, window_box, window_opened)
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
# The grid's tiles, from its top left corner: below its 40-pixel bar, 20 pixels in, one every
# 212 pixels; each has a frame of 188 x 132 (4 pixels into the tile) drawn in grey, or in blue
# while its stage is selected, around a picture of the stage, whose page is white.
TILES_LEFT, TILES_TOP, TILE_STEP = 20, 40 + 20, 212
FRAME_MIDDLE = 4 + 132 // 2
FRAME_COLOURS = (b"\x8d\x8d\x8d", b"\xc0\x6f\x2f")  # B, G, R
WHITE = b"\xff\xff\xff"
# The status bar's breadcrumb, which names the stage being edited, from the main window's
# bottom left corner: 10 pixels in, 300 wide, the bar 30 pixels high.
BREADCRUMB = (10, -30, 300, 30)
# Double click: how long the button is held, and the pause between the two clicks; both
# well inside the double click interval.
PRESS_HOLD = 0.03
CLICK_GAP = 0.05


def page_red(screen):
    """The red box below the property strip, or None."""
    return red_box(screen, PAGE_TOP)


def grid_open(screen):
    box = page_red(screen)
    return box if box and box[2] - box[0] < TILE_RED_WIDTH else None


def page_shows_main(screen):
    box = page_red(screen)
    return box if box and box[2] - box[0] >= TILE_RED_WIDTH else None


def wait_or_fail(screen, main, condition, what, app):
    """The first true value of condition; fails with what when none comes. Returns once the
    main window holds still as well."""
    value = wait_for(condition, STEP_TIMEOUT, app)
    if not value:
        fail(what, app.end())
    if not wait_settled(screen, window_box(main), app):
        fail(what + ": the window did not hold still", app.end())
    return value


def double_click(screen, x, y):
    screen.move(x, y)
    for _ in range(2):
        xtest.fake_input(screen.xdisplay, X.ButtonPress, 1)
        screen.xdisplay.sync()
        # Input pacing: press and release a moment apart and the two clicks within the
        # double-click interval, as a person clicks; nothing marks an event as taken.
        time.sleep(PRESS_HOLD)
        xtest.fake_input(screen.xdisplay, X.ButtonRelease, 1)
        screen.xdisplay.sync()
        time.sleep(CLICK_GAP)  # input pacing, as above


def pictured_tiles(screen, origin):
    """The number of the grid's tiles, in their first row, that show their stage's picture:
    along the row through the middle of their frames, the pixels between a frame's two sides
    include white."""
    y = origin[1] + TILES_TOP + FRAME_MIDDLE
    row = screen.grab((origin[0], y, TILES_LEFT + 4 * TILE_STEP, 1))
    pixels = [row[offset:offset + 3] for offset in range(0, len(row), 4)]
    # The runs of frame colour, left to right: a tile's left side, its right side, the next
    # tile's left side, and so on.
    sides = [x for x, pixel in enumerate(pixels)
             if pixel in FRAME_COLOURS and (x == 0 or pixels[x - 1] not in FRAME_COLOURS)]
    return sum(1 for left, right in zip(sides[0::2], sides[1::2])
               if WHITE in pixels[left:right])


def breadcrumb(main):
    """The box (left, top, width, height) of the status bar's breadcrumb."""
    return (main[1] + BREADCRUMB[0], main[2] + main[4] + BREADCRUMB[1], BREADCRUMB[2],
            BREADCRUMB[3])


def stage_grid_path(program, document, folders, output_folder, screen):
    app, main = start(program, folders, "stage-grid-path", screen, document)
    with app:
        # 1: the page with its rectangles.
        if not wait_for(lambda: page_shows_main(screen), TIMEOUT, app):
            fail("the document's page did not show its red rectangle", app.end())
        startup_mask_over(app)
        main = main_window(screen, app) or main
        window, right, bottom = main[0], main[1] + main[3], main[2] + main[4]

        # 2: F8 opens and closes the grid.
        keys_to(screen, window, "F8")
        wait_or_fail(screen, main, lambda: grid_open(screen), "F8 did not open the stage grid",
                     app)
        keys_to(screen, window, "F8")
        wait_or_fail(screen, main, lambda: page_shows_main(screen),
                     "F8 did not close the stage grid", app)

        # 3: View -> "页面", then two new stages.
        title = (main[1] + VIEW_TITLE[0], main[2] + VIEW_TITLE[1])
        before = screen.pixels()
        screen.click(*title)
        menu = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
        if not menu:
            fail("a click on the View title opened no menu", app.end())
        # The menu's window is mapped before it is drawn; it takes the click once it is.
        if not window_opened(screen, app, menu[0], before):
            fail("the View menu was not drawn", app.end())
        screen.click(int(title[0] + GRID_ENTRY[0]), int(title[1] + GRID_ENTRY[1]))
        tile = wait_or_fail(screen, main, lambda: grid_open(screen),
                            "View -> 页面 did not open the grid", app)
        origin = (tile[0] + GRID_ORIGIN[0], tile[1] + GRID_ORIGIN[1])
        for added in range(1, 3):
            screen.click(origin[0] + NEW_STAGE_BUTTON[0], origin[1] + NEW_STAGE_BUTTON[1])
            # The new stage's tile takes its picture.
            if not wait_for(lambda: pictured_tiles(screen, origin) >= 1 + added, STEP_TIMEOUT,
                            app):
                fail("the grid shows %d tiles with their pictures after %d clicks on "
                     "\"新建页面\"" % (pictured_tiles(screen, origin), added), app.end())
        if not wait_settled(screen, window_box(main), app):
            fail("the grid did not hold still with the new stages", app.end())
        if not grid_open(screen):
            fail("the grid closed while stages were added", app.end())
        save_screenshot(screen, output_folder, "stage_grid.png")

        # 4: the status-bar switch closes the grid, which shows the last new stage (a new
        # stage is edited once added), and opens it again.
        switch = (right + GRID_SWITCH[0], bottom + GRID_SWITCH[1])
        screen.click(*switch)
        wait_or_fail(screen, main, lambda: not page_red(screen), "the status-bar switch did "
                     "not close the grid on the new blank stage", app)
        screen.click(*switch)
        tile = wait_or_fail(screen, main, lambda: grid_open(screen), "the status-bar switch "
                            "did not open the grid", app)

        # 5: a double click on the main stage's tile edits the main stage.
        double_click(screen, (tile[0] + tile[2]) // 2, (tile[1] + tile[3]) // 2)
        wait_or_fail(screen, main, lambda: page_shows_main(screen), "a double click on the "
                     "main stage's tile did not edit it", app)

        # 6: Page Down twice reaches the third stage; from there Page Up takes two steps back
        # to the main stage, the first one to the blank second stage. Between the two blank
        # stages the page looks the same; the status bar's breadcrumb, which names the stage
        # being edited, shows each step.
        keys_to(screen, window, "Next")
        wait_or_fail(screen, main, lambda: not page_red(screen), "Page Down on the main stage "
                     "did not go to the blank second stage", app)
        names = screen.grab(breadcrumb(main))
        keys_to(screen, window, "Next")
        if not picture_changed(screen, breadcrumb(main), names, app):
            fail("Page Down on the second stage did not go to another stage", app.end())
        names = screen.grab(breadcrumb(main))
        keys_to(screen, window, "Prior")
        if not picture_changed(screen, breadcrumb(main), names, app):
            fail("Page Up on the third stage did not go to another stage", app.end())
        if not wait_settled(screen, window_box(main), app):
            fail("the window did not hold still after Page Up", app.end())
        if page_red(screen):
            fail("Page Up on the third stage went to the main stage, not the second", app.end())
        keys_to(screen, window, "Prior")
        wait_or_fail(screen, main, lambda: page_shows_main(screen), "Page Up on the second "
                     "stage did not go to the main stage", app)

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
