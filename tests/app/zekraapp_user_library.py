#!/usr/bin/env python3
"""End-to-end path of an installed program on the real program, driven by X input as a user
would, without ZEKRA_RESOURCE_PATH: the program runs from a copy of its folder (ZekraApp with
the Template and Resource folders beside it) whose every file is checksummed, with HOME and
the XDG data, cache and config folders in a fresh folder.

1. ZekraApp started on a document with three rectangles shows it; its first start fills the
   user's library (XDG_DATA_HOME/Zekra/Kestrow/Resource) with the shipped packages; a click
   selects the red rectangle;
2. a click on the frame box of the property strip opens the frame picker, whose previews are
   made; Escape closes it;
3. the Favourites menu's "Collect Symbol" opens the favourite dialog, and Enter collects the
   rectangle into the first symbol package;
4. the Favourites menu's "管理" opens the resource manager; in its "边框" section the second
   package is dragged onto the first, which changes the order of the packages; Escape closes
   the manager, and Ctrl+Q ends the program with exit code 0;
5. every file of the program folder is as it was, no "config" folder was made, the user's
   library holds the collected symbol and the new order, and the previews lie in the user's
   cache folder;
6. a second start (screenshot of the manager's "边框" section) keeps the order and the
   collected symbol, and leaves the program folder as it was.

Usage: zekraapp_user_library.py PROGRAM MAKE_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document). Runs on the X display named
by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the program is killed
if it outlives them.
"""
import hashlib
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, TIMEOUT, arguments, document_session, fail, keys_to, main_window, other_windows,
    picture_changed, red_box, save_screenshot, start, startup_mask_over, wait_for, wait_settled,
    window_box, window_opened)
from zekraapp_effects import select_red_rectangle  # noqa: E402

STARTER_PACKAGE = "5A7E0C3D-1B2F-4C8E-9D41-6E2B7F0A9C15"
FRAME_PACKAGE = "6D48150A-2D7D-4446-9D19-547CE85848B4"
# The Favourites ("收藏") title in the menu bar, from the main window's top left corner; the
# titles stand 58 pixels apart from "文件" at 72.
COLLECT_TITLE = (72 + 6 * 58, 11)
# Entries of the open Favourites menu, relative to the title: entries of about 25.5 pixels,
# the first centred 23 pixels under the title; "管理" follows eight entries and a separator.
COLLECT_SYMBOL_ENTRY = (30, 23 + 4 * 25.5)
MANAGE_ENTRY = (30, 23 + 8 * 25.5 + 10)
MANAGER_WIDTH = 1200
FAVORITE_WIDTH = 560
# The manager's section column, from the window's top left corner: it starts at (17, 60), is
# 188 pixels wide, and holds nine section titles of 30 pixels; package rows are 23 pixels.
SECTION_LEFT, SECTION_TOP, SECTION_WIDTH = 17, 60, 188
TITLE_HEIGHT, ROW_HEIGHT = 30, 23
FRAMES_SECTION = 3
# The manager's sections, each a title in the column.
SECTION_COUNT = 9


def checksums(folder):
    """Relative path to digest for every file under folder, and "/" for every folder."""
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs:
            found[os.path.relpath(os.path.join(root, name), folder)] = "/"
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as data:
                found[os.path.relpath(path, folder)] = hashlib.sha256(data.read()).hexdigest()
    return found


def program_copy(program, folders):
    """The program folder as an installation holds it: ZekraApp, the launcher, and the program
    ZekraApp-bin it starts (with its core library when that lies beside it) and the Template and
    Resource folders; gives the copied program."""
    source = os.path.dirname(os.path.abspath(program))
    target = os.path.join(folders, "program")
    os.mkdir(target)
    for name in os.listdir(source):
        path = os.path.join(source, name)
        if name in ("Template", "Resource"):
            shutil.copytree(path, os.path.join(target, name), symlinks=True)
        elif (name in (os.path.basename(program), "ZekraApp-bin")
              or name.startswith("libZekraCore")):
            shutil.copy2(path, target, follow_symlinks=False)
    if not os.path.isdir(os.path.join(target, "Resource", "Packages", STARTER_PACKAGE)):
        fail("the resource folder beside the program holds no starter package")
    return os.path.join(target, os.path.basename(program))


def read_json(path):
    try:
        with open(path, encoding="utf-8") as data:
            return json.load(data)
    except (OSError, ValueError):
        return None


def index_order(library):
    index = read_json(os.path.join(library, "Packages", "index.json"))
    return [entry.get("guid") for entry in index] if isinstance(index, list) else []


def symbol_items(library):
    """The GUIDs the starter package's symbol category lists."""
    index = read_json(os.path.join(library, "Packages", STARTER_PACKAGE, "Symbol", "index.json"))
    guids = []
    for sub in (index or {}).get("subs", []):
        for item in sub.get("items", []):
            guids.append(item.get("guid") if isinstance(item, dict) else item)
    return guids


def menu_entry(screen, app, main, entry):
    """Opens the Favourites menu and clicks entry (relative to its title); gives the screen as
    it was before the menu opened."""
    screen.focus(main[0])
    title = (main[1] + COLLECT_TITLE[0], main[2] + COLLECT_TITLE[1])
    before = screen.pixels()
    screen.click(*title)
    menu = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
    if not menu:
        fail("a click on the Favourites title opened no menu", app.end())
    # The menu's window is mapped before it is drawn; it takes the click once it is.
    if not window_opened(screen, app, menu[0], before):
        fail("the Favourites menu was not drawn", app.end())
    screen.click(int(title[0] + entry[0]), int(title[1] + entry[1]))
    return before


def wait_window_drawn(screen, app, window, before, what):
    """Waits until window (window, x, y, width, height), opened over before (the screen as it
    was, Screen.pixels), is drawn: it takes mouse input from then on. what names it."""
    if not window_opened(screen, app, window, before):
        fail("%s was not drawn" % what, app.end())


def open_manager(screen, app, main):
    before = menu_entry(screen, app, main, MANAGE_ENTRY)
    manager = wait_for(lambda: [w for w in other_windows(screen, app, main)
                                if w[3] == MANAGER_WIDTH], STEP_TIMEOUT, app)
    if not manager:
        fail("\"管理\" opened no resource manager", app.end())
    wait_window_drawn(screen, app, manager[0], before, "the resource manager")
    return manager[0]


def section_column(manager):
    """The box (left, top, width, height) of the manager's section column."""
    _window, x, y, _width, height = manager
    return (x + SECTION_LEFT, y + SECTION_TOP, SECTION_WIDTH, height - 43 - SECTION_TOP)


def frames_section(screen, app, manager):
    """Expands the manager's "边框" section; gives the centre of its first package row. With
    the first section expanded the later titles stand at the column's foot; once "边框" is
    expanded its rows follow its title."""
    window, x, y, width, height = manager
    # The titles after the expanded first section stand at the column's foot, 30 pixels each;
    # the column ends 43 pixels above the window's bottom edge.
    foot = y + height - 43
    title_y = foot - (SECTION_COUNT - FRAMES_SECTION) * TITLE_HEIGHT + TITLE_HEIGHT // 2
    column = section_column(manager)
    before = screen.grab(column)
    screen.click(x + SECTION_LEFT + SECTION_WIDTH // 2 - 30, title_y)
    if not picture_changed(screen, column, before, app):
        fail("a click on the \"边框\" title did not expand its section", app.end())
    first_row = y + SECTION_TOP + (FRAMES_SECTION + 1) * TITLE_HEIGHT + ROW_HEIGHT // 2
    return (x + SECTION_LEFT + SECTION_WIDTH // 2, first_row)


def first_start(program, document, folders, output_folder, screen, user_folders):
    """Steps 1 to 4 up to the program's end."""
    previews = os.path.join(user_folders["XDG_CACHE_HOME"], "Zekra", "Kestrow", "previews")
    app, main = start(program, folders, "first-start", screen, document,
                      user_folders=user_folders)
    with app:
        # 1: the red rectangle selected: the property strip shows its three boxes.
        main, _box, boxes = select_red_rectangle(
            screen, app, main, output_folder, "user_library_not_selected.png",
            "selecting the red rectangle showed no frame box")

        # 2: the frame picker.
        frame_box = boxes[-1]
        before = screen.pixels()
        screen.click((frame_box[0] + frame_box[2]) // 2, (frame_box[1] + frame_box[3]) // 2 - 10)
        picker = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
        if not picker:
            fail("a click on the frame box opened no frame picker", app.end())
        # The picker shows its frames' previews, made into the cache as they are shown.
        wait_window_drawn(screen, app, picker[0], before, "the frame picker")
        if not wait_for(lambda: os.path.isdir(previews) and os.listdir(previews), STEP_TIMEOUT,
                        app):
            fail("the frame picker made no previews in the user's cache folder", app.end())
        if not wait_settled(screen, window_box(picker[0]), app):
            fail("the frame picker did not hold still with its previews", app.end())
        save_screenshot(screen, output_folder, "user_library_frame_picker.png")
        screen.key("Escape")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            screen.click(main[1] + main[3] // 2, main[2] + main[4] - 20)
            if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
                fail("the frame picker stayed open", app.end())

        # 3: collect the rectangle as a symbol.
        before = menu_entry(screen, app, main, COLLECT_SYMBOL_ENTRY)
        favorite = wait_for(lambda: [w for w in other_windows(screen, app, main)
                                     if w[3] == FAVORITE_WIDTH], STEP_TIMEOUT, app)
        if not favorite:
            fail("\"Collect Symbol\" opened no favourite dialog", app.end())
        wait_window_drawn(screen, app, favorite[0], before, "the favourite dialog")
        save_screenshot(screen, output_folder, "user_library_collect.png")
        keys_to(screen, favorite[0][0], "Return")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Enter did not close the favourite dialog", app.end())

        # 4: the order of the packages in the "边框" section.
        manager = open_manager(screen, app, main)
        first_row = frames_section(screen, app, manager)
        second_row = (first_row[0], first_row[1] + ROW_HEIGHT)
        if not wait_settled(screen, window_box(manager), app):
            fail("the resource manager did not hold still on the \"边框\" section", app.end())
        save_screenshot(screen, output_folder, "user_library_frames_section.png")
        column = section_column(manager)
        before = screen.grab(column)
        screen.drag(second_row, (first_row[0], first_row[1] - 5))
        # The dropped package shows in its new place.
        if not picture_changed(screen, column, before, app):
            fail("dragging the second package onto the first changed nothing", app.end())
        screen.focus(manager[0])
        screen.key("Escape")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Escape did not close the resource manager", app.end())
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")


def second_start(program, document, folders, output_folder, screen, user_folders):
    """Step 6 up to the program's end: the manager's "边框" section on a screenshot."""
    app, main = start(program, folders, "second-start", screen, document,
                      user_folders=user_folders)
    with app:
        if not wait_for(lambda: red_box(screen), TIMEOUT, app):
            fail("the document's red rectangle did not show", app.end())
        startup_mask_over(app)
        main = main_window(screen, app) or main
        manager = open_manager(screen, app, main)
        frames_section(screen, app, manager)
        if not wait_settled(screen, window_box(manager), app):
            fail("the resource manager did not hold still on the \"边框\" section", app.end())
        save_screenshot(screen, output_folder, "user_library_second_start.png")
        screen.key("Escape")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Escape did not close the resource manager", app.end())
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q on the second start")


def main():
    program, make_program, output_folder = arguments(["PROGRAM", "MAKE_DOCUMENT",
                                                      "OUTPUT_FOLDER"])
    with document_session(make_program, output_folder) as (folders, document, screen):
        installed = program_copy(program, folders)
        program_folder = os.path.dirname(installed)
        before = checksums(program_folder)
        user_folders = {}
        for variable, name in (("HOME", "home"), ("XDG_DATA_HOME", "data"),
                               ("XDG_CACHE_HOME", "cache"), ("XDG_CONFIG_HOME", "config")):
            user_folders[variable] = os.path.join(folders, name)
            os.mkdir(user_folders[variable])
        library = os.path.join(user_folders["XDG_DATA_HOME"], "Zekra", "Kestrow", "Resource")
        shipped_symbols = symbol_items(os.path.join(program_folder, "Resource"))
        first_start(installed, document, folders, output_folder, screen, user_folders)

        # 5: the program folder, the user's library and the cache.
        if checksums(program_folder) != before:
            changed = sorted(set(checksums(program_folder).items()) ^ set(before.items()))
            fail("the program folder changed: %s" % changed[:10])
        if os.path.exists(os.path.join(program_folder, "config")):
            fail("a config folder was made beside the program")
        collected = [g for g in symbol_items(library) if g not in shipped_symbols]
        if len(collected) != 1:
            fail("the user's starter package lists %d new symbols, not 1" % len(collected))
        if not os.path.isdir(os.path.join(library, "Packages", STARTER_PACKAGE, "Symbol",
                                          collected[0])):
            fail("the collected symbol has no folder in the user's library")
        order = index_order(library)
        if order.index(STARTER_PACKAGE) > order.index(FRAME_PACKAGE):
            fail("the order of the packages did not change in the user's library: %s" % order)
        previews = os.path.join(user_folders["XDG_CACHE_HOME"], "Zekra", "Kestrow", "previews")
        if not os.path.isdir(previews) or not os.listdir(previews):
            fail("the frame picker's previews are not in the user's cache folder")

        # 6: the second start keeps them.
        second_start(installed, document, folders, output_folder, screen, user_folders)
        if checksums(program_folder) != before:
            fail("the second start changed the program folder")
        if index_order(library) != order:
            fail("the second start changed the order of the packages: %s" % index_order(library))
        if collected[0] not in symbol_items(library):
            fail("the collected symbol is gone after the second start")
    print("PASS: the program folder stayed as it was, no config folder was made, and the "
          "user's library holds the collected symbol and the new package order, also after a "
          "second start")


if __name__ == "__main__":
    main()
