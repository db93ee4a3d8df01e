#!/usr/bin/env python3
"""End-to-end path of canvas selections and colour regions on the real program, driven by X
input as a user would:

1. ZekraApp started on a document with three rectangles; File -> "从图片新建画布…", the typed
   path of a generated picture (a beige ground with a green, a violet and a brick-red square)
   and Enter make a canvas document of the picture, with the canvas editor at work;
2. the panel's Select mode ("选区") and its magic wand, a click on the green square: the square
   is selected; the Delete key makes it transparent and Ctrl+Z brings it back; then the
   polygon tool, two corners on the ground, Escape and a double click: the abandoned polygon
   selects nothing, so Delete leaves the ground as it was;
3. the panel's magic eraser and a click on the violet square erase it;
4. the panel's cut-out mode and a click on the brick-red square add a shape symbol, which is
   selected with the selection tool;
5. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program; the saved file
   holds the canvas and one more symbol, and the canvas holds the green and the brick-red
   square and no violet one.
The screen with the wand's selection is saved as "selection_wand.png" into OUTPUT_FOLDER, the
panel in the magic eraser's mode as "selection_matting_panel.png" and the selected cut-out
shape as "selection_cutout.png" ("selection_failed.png" when a step fails).

Usage: zekraapp_selection_path.py PROGRAM MAKE_DOCUMENT READ_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); READ_DOCUMENT opens a
document and prints its symbols and a canvas's pixels (zekra_read_document). Runs on the X
display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the
program is killed if it outlives them.
"""
import os
import struct
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, TIMEOUT, area_box, arguments, colour_box, fail, keys_to, main_takes_mouse,
    make_document, other_windows, picture_changed, red_box, save_screenshot, start, steady,
    wait_for, wait_opened, wait_settled, window_opened)
from zekraapp_canvas_path import CANVAS_GUID, count, read_canvas, strip_area  # noqa: E402
from zekraapp_damaged_files import type_path  # noqa: E402
from zekraapp_geodata_path import FILE_TITLE  # noqa: E402
from zekraapp_map_path import TOOLS_COLUMN_WIDTH  # noqa: E402
from zekraapp_military_path import double_click, save_and_quit  # noqa: E402

DOCUMENT_NAME = "canvas regions"
PICTURE_NAME = "regions.png"
# The picture: a beige ground with three squares, as (left, top, right, bottom) in pixels.
PICTURE_SIZE = (400, 300)
GROUND = (230, 220, 190)
GREEN = (20, 180, 120)
VIOLET = (150, 50, 170)
BRICK = (200, 60, 40)
SQUARES = {GREEN: (40, 60, 140, 160), VIOLET: (160, 60, 260, 160), BRICK: (280, 60, 380, 160)}
# The "从图片新建画布…" entry of the open File menu, from the menu's top left corner: the third
# entry, about 25.5 pixels each.
PICTURE_ENTRY = (60, 64)
# The pictures of the panel's buttons: the Select mode's dashed frame, the wand's star, the
# magic eraser's yellow star and the cut-out mode's green shape.
SELECT_ICON = (0, 150, 150)
WAND_ICON = (130, 60, 200)
MAGIC_ERASER_ICON = (245, 200, 20)
CUTOUT_ICON = (40, 160, 80)
# Colour tolerance of a picture's pixels on the screen.
TOLERANCE = 12
# The polygon tool's button from the centre of the wand's star: the wand's button is the
# second of the tools' second row, the polygon's the third of the first row, 30 pixels apart;
# the star lies 4 pixels up and right of its button's centre.
POLYGON_FROM_STAR = (26, -26)
# The polygon's two corners and its closing double click on the ground, in picture pixels,
# and a box inside the triangle they would make.
POLYGON = [(60, 190), (340, 190), (200, 285)]
TRIANGLE_INSIDE = (170, 200, 230, 230)
# Seconds the program gets to finish with the closing double click before Delete: a polygon it
# closed would be selected by then. Nothing shows when, as here, it selects nothing.
DOUBLE_CLICK_DONE = 0.5
# Seconds in which Delete with nothing selected must leave the canvas as it is: nothing shows
# when nothing changes.
NOTHING_DELETED = 1


def write_picture(path):
    """The picture as an RGB PNG."""
    width, height = PICTURE_SIZE
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            colour = GROUND
            for square_colour, (left, top, right, bottom) in SQUARES.items():
                if left <= x < right and top <= y < bottom:
                    colour = square_colour
            rows += bytes(colour)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def page_area(main):
    """The page view: right of the tools column, below the property strip."""
    return (main[1] + TOOLS_COLUMN_WIDTH + 2, main[2] + 142, main[1] + main[3] - 10,
            main[2] + main[4] - 30)


def inner(box, margin=4):
    return (box[0] + margin, box[1] + margin, box[2] - margin, box[3] - margin)


def centre(box):
    return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)


class Path:
    """The program with its main window, the screen and the folder of the screenshots."""

    def __init__(self, screen, app, main, output_folder):
        self.screen, self.app, self.main, self.output_folder = screen, app, main, output_folder

    def fail(self, message):
        save_screenshot(self.screen, self.output_folder, "selection_failed.png")
        fail(message, self.app.end())

    def square(self, colour):
        """The screen box of a square of the canvas, once it shows."""
        found = steady(lambda: colour_box(self.screen, None,
                                          page_area(self.main), colour, tolerance=TOLERANCE),
                       self.app)
        if found is None or found[2] - found[0] < 20 or found[3] - found[1] < 20:
            self.fail("the canvas shows no square of %s" % (colour,))
        return found

    def amount(self, box, colour):
        return count(self.screen, inner(box), colour, TOLERANCE)

    def click_button(self, colour, what):
        """A click on the panel's button whose picture has colour."""
        found = wait_for(lambda: colour_box(self.screen, None,
                                            strip_area(self.main), colour, tolerance=3),
                         STEP_TIMEOUT, self.app)
        if found is None:
            self.fail("the canvas panel shows no " + what)
        self.click_chosen(centre(found), what)

    def click_chosen(self, point, what):
        """A click on the panel's button at point: waits until the panel shows the button
        chosen. what names the button in the failure."""
        strip = area_box(strip_area(self.main))
        before = self.screen.grab(strip)
        self.screen.click(*point)
        if picture_changed(self.screen, strip, before, self.app) is None:
            self.fail("a click on the panel's %s did not show it chosen" % what)

    def settle(self):
        """Moves the pointer off the canvas and lets the panel draw. (A selection's outline
        on the canvas moves all the time: the canvas never holds still.)"""
        self.screen.move(self.main[1] + self.main[3] // 2, self.main[2] + self.main[4] - 15)
        wait_settled(self.screen, area_box(strip_area(self.main)), self.app)

    def region_changed(self, box, before):
        """Waits until the picture in box (left, top, width, height) differs from before, a
        grab of it: a selection's outline is drawn there."""
        return wait_for(lambda: self.screen.grab(box) != before, STEP_TIMEOUT, self.app)

    def key(self, name, modifiers=()):
        keys_to(self.screen, self.main[0], name, modifiers)

    def on_screen(self, green, point):
        """The screen point of picture pixel point, from the green square's screen box."""
        left, top, right, _bottom = SQUARES[GREEN]
        scale = (green[2] - green[0] + 1) / (right - left)
        return (int(green[0] + (point[0] - left) * scale),
                int(green[1] + (point[1] - top) * scale))


def open_picture(path_, picture):
    """File menu, its picture entry; the typed path and Enter in the file dialog."""
    screen, app, main = path_.screen, path_.app, path_.main
    beneath = screen.pixels()
    screen.click(main[1] + FILE_TITLE[0], main[2] + FILE_TITLE[1])
    menu = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                       beneath)
    if not menu:
        path_.fail("a click on the File title opened no menu")
    menu = window_opened(screen, app, menu[0][0], menu[1])
    if menu is None:
        path_.fail("the File menu did not settle on the screen")
    _window, x, y, _width, _height = menu
    beneath = screen.pixels()
    screen.click(x + PICTURE_ENTRY[0], y + PICTURE_ENTRY[1])
    menu_id = menu[0].id
    opened = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                               if w[0].id != menu_id], STEP_TIMEOUT, beneath)
    if not opened:
        path_.fail("the File menu's picture entry opened no file dialog")
    chooser, beneath = opened
    # The file dialog lists its folder before its name field takes keys.
    if window_opened(screen, app, chooser[0], beneath) is None:
        path_.fail("the picture's file dialog did not settle on the screen")
    screen.focus(chooser[0][0])
    type_path(screen, picture)
    screen.key("Return")
    chosen = chooser[0][0].id
    if not wait_for(lambda: chosen not in [w[0].id for w in screen.windows(app.process.pid)],
                    STEP_TIMEOUT, app):
        path_.fail("Enter did not close the picture's file dialog")


def selection_path(program, document, folders, output_folder, screen):
    """Steps 1 to 5 up to the program's end; gives the saved file."""
    picture = os.path.join(folders, PICTURE_NAME)
    write_picture(picture)
    app, main = start(program, folders, "selection", screen, document)
    with app:
        # 1: the starting document shows; a canvas document from the picture.
        if not wait_for(lambda: red_box(screen), TIMEOUT, app):
            fail("the document's page did not show its red rectangle", app.end())
        main = main_takes_mouse(screen, app, main)
        path = Path(screen, app, main, output_folder)
        open_picture(path, picture)
        green = path.square(GREEN)
        violet = path.square(VIOLET)
        brick = path.square(BRICK)
        green_before = path.amount(green, GREEN)
        violet_before = path.amount(violet, VIOLET)

        # 2: the wand on the green square, Delete, Ctrl+Z.
        path.click_button(SELECT_ICON, "Select mode")
        path.click_button(WAND_ICON, "magic wand")
        outline = area_box((green[0] - 4, green[1] - 4, green[2] + 5, green[3] + 5))
        before = screen.grab(outline)
        screen.click(*centre(green))
        if not path.region_changed(outline, before):
            path.fail("the wand's click drew no selection around the green square")
        path.settle()
        save_screenshot(screen, output_folder, "selection_wand.png")
        path.key("Delete")
        if not wait_for(lambda: path.amount(green, GREEN) == 0, STEP_TIMEOUT, app):
            path.fail("Delete left the wand's green square on the canvas (%d of %d pixels)"
                      % (path.amount(green, GREEN), green_before))
        if path.amount(violet, VIOLET) < violet_before * 0.95:
            path.fail("Delete took the violet square too")
        path.key("z", ["Control_L"])
        if not wait_for(lambda: path.amount(green, GREEN) >= green_before * 0.95,
                        STEP_TIMEOUT, app):
            path.fail("Ctrl+Z did not bring the green square back")

        # The polygon tool: two corners, Escape, a double click; Delete.
        star = colour_box(screen, None, strip_area(main), WAND_ICON, tolerance=3)
        if star is None:
            path.fail("the canvas panel shows no magic wand")
        polygon_button = (centre(star)[0] + POLYGON_FROM_STAR[0],
                          centre(star)[1] + POLYGON_FROM_STAR[1])
        path.click_chosen(polygon_button, "polygon tool")
        triangle = (path.on_screen(green, TRIANGLE_INSIDE[:2]),
                    path.on_screen(green, TRIANGLE_INSIDE[2:]))
        triangle = (triangle[0][0], triangle[0][1], triangle[1][0], triangle[1][1])
        ground_before = count(screen, triangle, GROUND, TOLERANCE)
        for corner in POLYGON[:2]:
            screen.click(*path.on_screen(green, corner))
        path.key("Escape")
        double_click(screen, *path.on_screen(green, POLYGON[2]))
        time.sleep(DOUBLE_CLICK_DONE)  # what the double click selects, if anything, is made
        path.key("Delete")
        time.sleep(NOTHING_DELETED)  # the wait for a change that must not come
        if count(screen, triangle, GROUND, TOLERANCE) < ground_before * 0.95:
            path.fail("Escape did not abandon the polygon: Delete cleared its triangle")
        if path.amount(green, GREEN) < green_before * 0.95:
            path.fail("Delete after the abandoned polygon took the green square")

        # 3: the magic eraser on the violet square.
        path.click_button(MAGIC_ERASER_ICON, "magic eraser mode")
        screen.click(*centre(violet))
        if not wait_for(lambda: path.amount(violet, VIOLET) == 0, STEP_TIMEOUT, app):
            path.fail("the magic eraser left the violet square (%d of %d pixels)"
                      % (path.amount(violet, VIOLET), violet_before))
        if path.amount(green, GREEN) < green_before * 0.95:
            path.fail("the magic eraser took the green square too")
        path.settle()
        save_screenshot(screen, output_folder, "selection_matting_panel.png")

        # 4: the cut-out tool on the brick-red square: the new shape is selected with the
        # selection tool, whose panel takes the canvas panel's place.
        path.click_button(CUTOUT_ICON, "cut-out mode")
        screen.click(*centre(brick))
        if not wait_for(lambda: colour_box(screen, None, strip_area(main),
                                           CUTOUT_ICON, tolerance=3) is None,
                        STEP_TIMEOUT, app):
            path.fail("the cut-out click left the canvas editor at work")
        path.settle()
        save_screenshot(screen, output_folder, "selection_cutout.png")

        # 5: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved


def main():
    program, make_program, read_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "READ_DOCUMENT", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        saved = selection_path(program, document, folders, output_folder, screen)
        screen.close()
        points = [centre(SQUARES[GREEN]), centre(SQUARES[VIOLET]), centre(SQUARES[BRICK])]
        size, colours, output = read_canvas(read_program, saved, program, points)
        if size != PICTURE_SIZE:
            fail("the saved canvas is %d x %d pixels" % size, output)
        symbols = [line for line in output.decode("utf-8", "replace").splitlines()
                   if line.startswith("symbol ")]
        if len(symbols) != 2 or not symbols[0].startswith("symbol " + CANVAS_GUID):
            fail("the saved document holds %d symbols, not the canvas and its cut-out shape"
                 % len(symbols), output)
        for point, colour in zip(points, (GREEN, None, BRICK)):
            r, g, b, a = colours.get(point, (0, 0, 0, 0))
            if colour is None:
                if a > 20:
                    fail("the saved canvas still shows the erased square at %s: %s"
                         % (point, (r, g, b, a)), output)
            elif a < 250 or any(abs(c - d) > 3 for c, d in zip((r, g, b), colour)):
                fail("the saved canvas lost the square of %s at %s: %s"
                     % (colour, point, (r, g, b, a)), output)
    print("PASS: on a canvas from a picture the wand selected the green square, Delete made it "
          "transparent and Ctrl+Z brought it back; the magic eraser erased the violet square; "
          "the cut-out tool added a shape symbol; the saved canvas holds exactly that")


if __name__ == "__main__":
    main()
