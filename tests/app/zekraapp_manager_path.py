#!/usr/bin/env python3
"""End-to-end path through the resource manager on the real program, driven by X input as a
user would:

1. ZekraApp started without a document shows the welcome dialog; its new-document tile and
   Enter in the new-document dialog make a new page;
2. the Favourites menu's last entry, "管理", opens the resource manager; its screen is saved as
   a PNG into OUTPUT_FOLDER; around its panel the main window shows, not a black frame (the
   tests' X server has no compositing manager to blend the frame's shadow);
3. the add button of the first (expanded) section adds a package, whose name the user types;
   Escape closes the manager;
4. the package has its folder in "Packages" of the resource folder, and its own "index.json"
   holds the typed name (the library writes "Packages/index.json" only when the order or the
   visibility changes; start-up takes unlisted package folders after the listed ones);
5. Ctrl+Q ends the program with exit code 0.

Usage: zekraapp_manager_path.py PROGRAM OUTPUT_FOLDER
Runs on the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is
bounded; the program is killed if it outlives them.
"""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, arguments, fail, keys_to, new_page_from_welcome, other_windows,
    picture_changed, save_screenshot, start, wait_for, wait_for_welcome, wait_opened, window_box,
    window_drawn, window_opened)

MANAGER_WIDTH = 1200
# The Favourites ("收藏") title in the menu bar, from the main window's top left corner; the
# titles stand 58 pixels apart from "文件" at 72.
COLLECT_TITLE = (72 + 6 * 58, 11)
# "管理" in the open Favourites menu, relative to the title: below eight entries of about 25.5
# pixels (the first centred 23 pixels under the title) and a separator of about 10.
MANAGE_ENTRY = (30, 23 + 8 * 25.5 + 10)
# The add button of the expanded first section, from the manager's top left corner: the content
# starts at (17, 60); the button stands 17 pixels inside the 188-pixel column's right edge,
# in the middle of the 30-pixel title bar.
ADD_BUTTON = (17 + 188 - 17, 60 + 15)
PACKAGE_NAME = "my pack"


def package_folders(resources):
    """GUIDs of the package folders in the resource folder's "Packages"."""
    folder = os.path.join(resources, "Packages")
    try:
        return [name for name in os.listdir(folder)
                if os.path.isfile(os.path.join(folder, name, "index.json"))]
    except OSError:
        return []


def package_name(resources, guid):
    try:
        with open(os.path.join(resources, "Packages", guid, "index.json"),
                  encoding="utf-8") as index:
            return json.load(index).get("name")
    except (OSError, ValueError, AttributeError):
        return None


def manager_path(program, folders, output_folder, screen):
    app, main = start(program, folders, "manager-path", screen)
    resources = app.resources
    with app:
        # 1: welcome, the new-document tile, Enter, and the page.
        new_page_from_welcome(screen, app, main, wait_for_welcome(screen, app))
        if window_drawn(screen, app, main) is None:
            fail("the main window did not settle with the new page", app.end())

        # 2: Favourites, "管理".
        screen.focus(main[0])
        title = (main[1] + COLLECT_TITLE[0], main[2] + COLLECT_TITLE[1])
        beneath = screen.pixels()
        screen.click(*title)
        menu = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                           beneath)
        if not menu:
            fail("a click on the Favourites title opened no menu", app.end())
        if window_opened(screen, app, menu[0][0], menu[1]) is None:
            fail("the Favourites menu did not settle on the screen", app.end())
        beneath = screen.pixels()
        screen.click(int(title[0] + MANAGE_ENTRY[0]), int(title[1] + MANAGE_ENTRY[1]))
        manager = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                                    if w[3] == MANAGER_WIDTH],
                              STEP_TIMEOUT, beneath)
        if not manager:
            fail("\"管理\" opened no resource manager", app.end())
        # The window takes no mouse input before it shows its picture.
        drawn = window_opened(screen, app, manager[0][0], manager[1])
        if drawn is None:
            fail("the resource manager did not settle on the screen", app.end())
        window, x, y = drawn[0], drawn[1], drawn[2]
        save_screenshot(screen, output_folder, "resource_manager.png")
        data = screen.pixels()
        width, height = drawn[3], drawn[4]
        for margin in ((x + 8, y + height // 2), (x + width // 2, y + 8),
                       (x + width - 20, y + height // 2), (x + width // 2, y + height - 20)):
            if screen.pixel(data, *margin) == (0, 0, 0):
                fail("the resource manager has a black frame at %r" % (margin,), app.end())

        # 3: add a package, type its name, Escape. The new package shows with its name field.
        before = screen.grab(window_box(drawn))
        screen.click(x + ADD_BUTTON[0], y + ADD_BUTTON[1])
        if picture_changed(screen, window_box(drawn), before, app) is None:
            fail("the add button added no package to the manager", app.end())
        screen.focus(window)
        screen.type_text(PACKAGE_NAME)
        save_screenshot(screen, output_folder, "resource_manager_named.png")
        screen.key("Escape")
        if not wait_for(lambda: not [w for w in other_windows(screen, app, main)
                                     if w[3] == MANAGER_WIDTH], STEP_TIMEOUT, app):
            fail("Escape did not close the resource manager", app.end())

        # 4: the library's files.
        guids = wait_for(lambda: package_folders(resources), STEP_TIMEOUT, app)
        if not guids or len(guids) != 1:
            fail("the resource folder holds %s package folders, not 1"
                 % (len(guids) if guids else 0), app.end())
        wait_for(lambda: package_name(resources, guids[0]) == PACKAGE_NAME, STEP_TIMEOUT, app)
        name = package_name(resources, guids[0])
        if name != PACKAGE_NAME:
            fail("the new package is named %r, not %r" % (name, PACKAGE_NAME), app.end())

        # 5: Ctrl+Q.
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")


def main():
    program, output_folder = arguments(["PROGRAM", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        screen = Screen()
        manager_path(program, folders, output_folder, screen)
        screen.close()
    print("PASS: \"管理\" opened the manager, a package was added and named by typing, Escape "
          "closed the manager and the package is stored under its typed name")


if __name__ == "__main__":
    main()
