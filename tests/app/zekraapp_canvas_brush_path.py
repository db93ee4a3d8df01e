#!/usr/bin/env python3
"""End-to-end path of collecting a brush and of the lasso's hint on the real program, driven by
X input as a user would:

1. ZekraApp started on a document with three rectangles and a fresh copy of the shipped resource
   folder, which holds no brush-style package; Ctrl+N and Enter make an empty page;
2. the canvas's button at the end of the tools column and a drag make a canvas; a double click
   on it starts the canvas editor;
3. the panel's "笔刷" page shows "收藏画笔"; a click on it, without a brush-style package,
   offers to create one; Enter (确定) opens the resource manager on its brush-style section,
   whose add button makes a package ("PT_BrushStyle" in its index); Escape closes the manager;
4. "收藏画笔" again opens the favourites dialog, and Enter collects the brush into the new
   package: its brush-style folder holds the collected brush's preview (a dark sample stroke)
   and its picture, and its index lists the item;
5. the panel's Select mode and its lasso tool: the status bar's message changes to the lasso's
   hint.
Screenshots into OUTPUT_FOLDER: "canvas_brush_page.png" (the panel's brush page),
"canvas_brush_offer.png" (the offer to create a package), "canvas_brush_manager.png" (the
manager with the new package), "canvas_brush_dialog.png" (the favourites dialog),
"canvas_lasso_hint.png" (the status bar with the hint), "canvas_brush_failed.png" when a step
fails.

Usage: zekraapp_canvas_brush_path.py PROGRAM MAKE_DOCUMENT OUTPUT_FOLDER
Runs on the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is
bounded; the program is killed if it outlives them.
"""
import json
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STATUS_BAR_HEIGHT, STEP_TIMEOUT, area_box, arguments, colour_box, document_session, fail,
    other_windows, picture_changed, save_screenshot, shipped_resources_copy, start, wait_for,
    wait_opened, wait_settled, window_box, window_opened)
from zekraapp_canvas_path import PEN_ICON, TAB_BLUE, TAB_STEP, at, draw_canvas  # noqa: E402
from zekraapp_military_path import double_click, empty_page  # noqa: E402
from zekraapp_selection_path import SELECT_ICON, WAND_ICON, Path, centre  # noqa: E402
from zekraapp_tools import strip_area  # noqa: E402

# The "收藏画笔" button: a dialog button in the accent colour.
COLLECT_RED = (167, 0, 0)
# The lasso's button from the centre of the wand's star: the next in the tools' second row.
LASSO_FROM_STAR = (30, 0)
# The sample stroke of a collected brush's preview: opaque pixels darker than this.
DARK = 90


MANAGER_WIDTH = 1200
# The add button of the expanded brush-style section, from the manager's top left corner: the
# content starts at (17, 60); the section is the eighth, below seven closed 30-pixel title bars;
# the button stands 17 pixels inside the 188-pixel column's right edge, in the middle of the
# section's title bar.
ADD_BRUSH_STYLE = (17 + 188 - 17, 60 + 7 * 30 + 15)


def package_folders(resources):
    """The package folders in the resource folder's "Packages"."""
    folder = os.path.join(resources, "Packages")
    try:
        return {name for name in os.listdir(folder)
                if os.path.isfile(os.path.join(folder, name, "index.json"))}
    except OSError:
        return set()


def package_type(folder):
    try:
        with open(os.path.join(folder, "index.json"), encoding="utf-8") as index:
            return json.load(index).get("type")
    except (OSError, ValueError, AttributeError):
        return None


def png_pixels(path):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGBA or RGB PNG without interlace."""
    with open(path, "rb") as source:
        data = source.read()
    position, chunks, header = 8, b"", None
    while position < len(data):
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        body = data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks += body
        position += 12 + length
    width, height, depth, colour_type = header[:4]
    if depth != 8 or colour_type not in (2, 6):
        return width, height, None
    channels = 4 if colour_type == 6 else 3
    raw = zlib.decompress(chunks)
    stride = width * channels
    rows, previous, offset = [], bytearray(stride), 0
    for _y in range(height):
        kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
        offset += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xff
            elif kind == 2:
                line[i] = (line[i] + up) & 0xff
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xff
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + guess) & 0xff
        rows.append([tuple(line[x * channels:x * channels + channels]) + ((255,) if channels == 3
                                                                        else ())
                     for x in range(width)])
        previous = line
    return width, height, rows


def collected(folder):
    """The collected brush styles in the package: [(preview path, picture path)] of every
    item its brush-style folder lists in its index."""
    found = []
    for root, _dirs, files in os.walk(folder):
        for name in files:
            if name.endswith(".png") and not name.endswith("_src.png") and name != "icon.png":
                guid = name[:-4]
                source = os.path.join(root, guid + "_src.png")
                if os.path.isfile(source):
                    found.append((os.path.join(root, name), source))
    return found


def listed_in_index(folder, guid):
    for root, _dirs, files in os.walk(folder):
        for name in files:
            if name.endswith(".json") and root != folder:
                with open(os.path.join(root, name), encoding="utf-8") as source:
                    if guid in source.read():
                        return True
    return False


def show_brush_page(path):
    """The panel's second tab, "笔刷"."""
    screen, main = path.screen, path.main
    tab = colour_box(screen, None, strip_area(main), TAB_BLUE, tolerance=3)
    if tab is None:
        path.fail("the canvas panel shows no page tabs")
    path.click_chosen((centre(tab)[0], centre(tab)[1] + TAB_STEP), "brush tab")
    return tab


def managers(screen, app, main):
    return [w for w in other_windows(screen, app, main) if w[3] == MANAGER_WIDTH]


def make_brush_package(path, button, resources):
    """Step 3: the offer, the manager on the brush-style section and its add button; gives the
    new package's folder."""
    screen, app, main = path.screen, path.app, path.main
    before = package_folders(resources)
    beneath = screen.pixels()
    screen.click(*centre(button))
    offer = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                        beneath)
    if not offer:
        path.fail("\"收藏画笔\" without a brush-style package offered nothing")
    offer = window_opened(screen, app, offer[0][0], offer[1])
    if offer is None:
        path.fail("the offer to create a package did not settle on the screen")
    save_screenshot(screen, path.output_folder, "canvas_brush_offer.png", window_box(offer))
    screen.focus(offer[0])
    beneath = screen.pixels()
    screen.key("Return")
    manager = wait_opened(screen, app, lambda: managers(screen, app, main), STEP_TIMEOUT,
                          beneath)
    if not manager:
        path.fail("确定 on the offer opened no resource manager")
    # The window takes no mouse input before it shows its picture.
    drawn = window_opened(screen, app, manager[0][0], manager[1])
    if drawn is None:
        path.fail("the resource manager did not settle on the screen")
    window, x, y = drawn[0], drawn[1], drawn[2]
    screen.click(x + ADD_BRUSH_STYLE[0], y + ADD_BRUSH_STYLE[1])
    added = wait_for(lambda: package_folders(resources) - before, STEP_TIMEOUT, app)
    if not added or len(added) != 1:
        path.fail("the brush-style section's add button made %d packages, not 1"
                  % len(added or []))
    folder = os.path.join(resources, "Packages", added.pop())
    kind = package_type(folder)
    if kind != "PT_BrushStyle":
        path.fail("the package made from the offer is of type %r, not PT_BrushStyle" % kind)
    wait_settled(screen, window_box(drawn), app)
    save_screenshot(screen, path.output_folder, "canvas_brush_manager.png", window_box(drawn))
    screen.focus(window)
    screen.key("Escape")
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        path.fail("Escape did not close the resource manager")
    return folder


def collect_brush(path, resources):
    """Steps 3 and 4; gives the collected preview and picture."""
    screen, app, main = path.screen, path.app, path.main
    tab = show_brush_page(path)
    # The button's row: that of the third tab, right of the tabs (the flow slider above it is
    # red too).
    strip = strip_area(main)
    row = (tab[2], tab[1] + 2 * TAB_STEP - 4, strip[2], tab[3] + 2 * TAB_STEP + 4)
    button = wait_for(lambda: colour_box(screen, None, row, COLLECT_RED, tolerance=6),
                      STEP_TIMEOUT, app)
    if button is None:
        path.fail("the panel's brush page shows no \"收藏画笔\" button")
    path.settle()
    save_screenshot(screen, path.output_folder, "canvas_brush_page.png")
    package = make_brush_package(path, button, resources)
    wait_settled(screen, area_box(strip_area(main)), app)
    beneath = screen.pixels()
    screen.click(*centre(button))
    dialog = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                         beneath)
    if not dialog:
        path.fail("\"收藏画笔\" with a brush-style package opened no favourites dialog")
    dialog = window_opened(screen, app, dialog[0][0], dialog[1])
    if dialog is None:
        path.fail("the favourites dialog did not settle on the screen")
    if dialog[3] == MANAGER_WIDTH:
        path.fail("\"收藏画笔\" with a brush-style package opened the resource manager")
    save_screenshot(screen, path.output_folder, "canvas_brush_dialog.png",
                    (dialog[1], dialog[2], dialog[3], dialog[4]))
    screen.focus(dialog[0])
    screen.key("Return")
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        path.fail("Enter did not close the favourites dialog")
    items = wait_for(lambda: collected(package), STEP_TIMEOUT, app)
    if not items or len(items) != 1:
        path.fail("the brush-style package holds %d collected brushes, not 1"
                  % len(items or []))
    guid = os.path.basename(items[0][0])[:-4]
    if not wait_for(lambda: listed_in_index(package, guid), STEP_TIMEOUT, app):
        path.fail("the package's index does not list the collected brush " + guid)
    # Back to the first page for the next step.
    path.click_chosen(centre(tab), "paint tab")
    return items[0]


def lasso_hint(path):
    """Step 5: Select mode, the lasso; the status bar's message changes."""
    screen, app, main = path.screen, path.app, path.main
    bar = (main[1], main[2] + main[4] - STATUS_BAR_HEIGHT, main[3], STATUS_BAR_HEIGHT)
    path.click_button(SELECT_ICON, "Select mode")
    star = wait_for(lambda: colour_box(screen, None, strip_area(main), WAND_ICON, tolerance=3),
                    STEP_TIMEOUT, app)
    if star is None:
        path.fail("the Select mode shows no drawing tools")
    wait_settled(screen, bar, app)
    before = screen.grab(bar)
    x, y = centre(star)
    path.click_chosen((x + LASSO_FROM_STAR[0], y + LASSO_FROM_STAR[1]), "lasso")
    if picture_changed(screen, bar, before, app) is None:
        path.fail("choosing the lasso left the status bar's message as it was")
    save_screenshot(screen, path.output_folder, "canvas_lasso_hint.png",
                    (main[1], main[2] + main[4] - 3 * STATUS_BAR_HEIGHT, main[3],
                     3 * STATUS_BAR_HEIGHT))


def brush_path(program, document, folders, output_folder, screen):
    resources = shipped_resources_copy(program, folders, "canvas-brush")
    app, main = start(program, folders, "canvas-brush", screen, document, resources=resources)
    with app:
        main, centre_point, _page = empty_page(screen, app, main)
        area = draw_canvas(screen, app, main, centre_point, output_folder)
        double_click(screen, *at(area, 0.5, 0.5))
        if not wait_for(lambda: colour_box(screen, None, strip_area(main), PEN_ICON,
                                           tolerance=3), STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "canvas_brush_failed.png")
            fail("the canvas panel shows no mode buttons", app.end())
        path = Path(screen, app, main, output_folder)
        path.fail = lambda message: (save_screenshot(screen, output_folder,
                                                     "canvas_brush_failed.png"),
                                     fail(message, app.end()))
        wait_settled(screen, area_box(strip_area(main)), app)
        preview, _source = collect_brush(path, resources)
        lasso_hint(path)
        app.end()
    return preview


def main():
    program, make_program, output_folder = arguments(["PROGRAM", "MAKE_DOCUMENT",
                                                      "OUTPUT_FOLDER"])
    with document_session(make_program, output_folder) as (folders, document, screen):
        preview = brush_path(program, document, folders, output_folder, screen)
        width, height, rows = png_pixels(preview)
        if (width, height) != (200, 70):
            fail("the collected brush's preview is %d x %d pixels, not 200 x 70"
                 % (width, height))
        if rows is not None:
            dark = sum(1 for row in rows for (r, g, b, a) in row
                       if a > 200 and max(r, g, b) < DARK)
            if dark < 200:
                fail("the collected brush's preview shows no sample stroke (%d dark pixels)"
                     % dark)
    print("PASS: from a fresh resource folder \"收藏画笔\" offered to create a package, the "
          "manager made a brush-style package and the brush was collected with its preview "
          "into it; choosing the lasso changed the status "
          "bar's message")


if __name__ == "__main__":
    main()
