#!/usr/bin/env python3
"""End-to-end path of the raster canvas on the real program, driven by X input as a user would:

1. ZekraApp started on a document with three rectangles; Ctrl+N and Enter make an empty page;
2. the canvas's button at the end of the tools column and a drag make a transparent canvas; a
   double click on it starts the canvas editor, whose panel shows the canvas modes;
3. the panel's red swatch and a drag paint a red stroke, its blue swatch and a second drag a
   blue one; Ctrl+Z takes the blue stroke back;
4. the panel's eraser mode and a drag across the red stroke erase a gap into it;
5. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program; the saved canvas
   holds the red stroke with its erased gap and no blue pixel.
The screen with the painted canvas and its panel is saved as "canvas_path.png" into
OUTPUT_FOLDER, with the panel's other two pages as "canvas_panel_brush.png" and
"canvas_panel_jitter.png" ("canvas_panel.png" when the panel lacks a control the path needs).

Usage: zekraapp_canvas_path.py PROGRAM MAKE_DOCUMENT READ_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); READ_DOCUMENT opens a
document and prints its symbols and a canvas's pixels (zekra_read_document). Runs on the X
display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the
program is killed if it outlives them.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, area_box, arguments, colour_box, colour_count, document_session, fail, keys_to,
    offscreen_environment, picture_changed, save_screenshot, shipped_resources_copy, start, steady,
    wait_for, wait_settled, window_box)
from zekraapp_map_path import drag_held, drag_selecting  # noqa: E402
from zekraapp_military_path import double_click, empty_page, save_and_quit  # noqa: E402
from zekraapp_tools import click_end_creator, strip_area  # noqa: E402

CANVAS_GUID = "55D7F63D-F30F-43F1-B1E4-F5D293991CC2"
DOCUMENT_NAME = "canvas strokes"
# The canvas's icon in the tools column: its orange dab.
ICON_ORANGE = (240, 150, 40)
# The canvas's drag, from the middle of the main window.
CANVAS_DRAG = ((-240, -160), (240, 160))
# The panel's swatches and the pictures of its pen and eraser modes.
RED = (224, 32, 32)
BLUE = (32, 96, 224)
PEN_ICON = (40, 110, 210)
# The panel's chosen page tab, and the distance to the next tab below it.
TAB_BLUE = (32, 128, 208)
TAB_STEP = 26
ERASER_ICON = (236, 110, 150)
# The strokes, as shares of the canvas: the red and the blue one run left to right at these
# heights; the eraser runs top to bottom across the red one in the middle.
RED_ROW = 0.35
BLUE_ROW = 0.7
STROKE_FROM, STROKE_TO = 0.15, 0.85
ERASE_COLUMN = 0.5
ERASE_FROM, ERASE_TO = 0.1, 0.55


def count(screen, area, colour, tolerance):
    """colour_count over every second pixel of every second row."""
    return colour_count(screen, area, colour, tolerance, step=2)


def at(area, fx, fy):
    """The screen point at the shares fx, fy of area (left, top, right, bottom)."""
    return (int(area[0] + (area[2] - area[0]) * fx), int(area[1] + (area[3] - area[1]) * fy))


def click_in_strip(screen, app, main, colour, what, output_folder):
    found = wait_for(lambda: colour_box(screen, None, strip_area(main), colour,
                                        tolerance=3), STEP_TIMEOUT, app)
    if found is None:
        save_screenshot(screen, output_folder, "canvas_panel.png")
        fail("the canvas panel shows no " + what, app.end())
    strip = area_box(strip_area(main))
    before = screen.grab(strip)
    screen.click((found[0] + found[2]) // 2, (found[1] + found[3]) // 2)
    # The panel shows the chosen colour or mode once the canvas editor has taken it.
    if picture_changed(screen, strip, before, app) is None:
        save_screenshot(screen, output_folder, "canvas_panel.png")
        fail("a click on the panel's %s did not show it chosen" % what, app.end())


def show_other_pages(screen, app, main, output_folder):
    """Shows the panel's pages of the brush's values and of its jitters, a screenshot of each,
    and turns back to the first page."""
    def shown_tab():
        return colour_box(screen, None, strip_area(main), TAB_BLUE, tolerance=3)
    tab = shown_tab()
    if tab is None:
        fail("the canvas panel shows no page tabs", app.end())
    x, y = (tab[0] + tab[2]) // 2, (tab[1] + tab[3]) // 2
    for step, name in ((1, "canvas_panel_brush.png"), (2, "canvas_panel_jitter.png")):
        screen.click(x, y + step * TAB_STEP)
        lowest = tab[1] + step * TAB_STEP - 4
        moved = wait_for(lambda: (lambda box: box if box and box[1] >= lowest else None)(
            shown_tab()), STEP_TIMEOUT, app)
        if moved is None or moved[1] < lowest:
            fail("a click on the panel's tab %d did not show its page" % (step + 1), app.end())
        screen.move(main[1] + main[3] // 2, main[2] + main[4] - 20)
        wait_settled(screen, area_box(strip_area(main)), app)  # no hover left on the panel
        save_screenshot(screen, output_folder, name)
    screen.click(x, y)
    if not wait_for(lambda: shown_tab() == tab, STEP_TIMEOUT, app):
        fail("a click on the panel's first tab did not show its page again", app.end())
    if not wait_settled(screen, area_box(strip_area(main)), app):
        fail("the panel's first page was not drawn", app.end())


def draw_canvas(screen, app, main, centre, output_folder):
    """The canvas's button at the end of the tools column and a drag; gives the canvas's area
    on the screen."""
    click_end_creator(screen, app, main, ICON_ORANGE, 20, "canvas", output_folder,
                      "canvas_path.png")
    (x0, y0), (x1, y1) = CANVAS_DRAG
    # The canvas is transparent: its panel shows once the program took the release.
    if not drag_selecting(screen, app, main, (centre[0] + x0, centre[1] + y0),
                          (centre[0] + x1, centre[1] + y1)):
        save_screenshot(screen, output_folder, "canvas_path.png")
        fail("the drag made no canvas: the property strip did not change", app.end())
    return (centre[0] + x0, centre[1] + y0, centre[0] + x1, centre[1] + y1)


def stroke(screen, area, start, end):
    """A drag from the shares start to end of area; the caller waits for what it paints."""
    drag_held(screen, at(area, *start), at(area, *end), steps=24)


def canvas_path(program, document, folders, output_folder, screen):
    """Steps 1 to 5 up to the program's end; gives the saved file."""
    resources = shipped_resources_copy(program, folders, "canvas")
    app, main = start(program, folders, "canvas", screen, document, resources=resources)
    with app:
        # 1 and 2: an empty page, a canvas on it and its editor.
        main, centre, _page = empty_page(screen, app, main)
        area = draw_canvas(screen, app, main, centre, output_folder)
        inside = (area[0] + 4, area[1] + 4, area[2] - 4, area[3] - 4)
        double_click(screen, *at(area, 0.5, 0.5))
        if not wait_for(lambda: colour_box(screen, None, strip_area(main), PEN_ICON,
                                           tolerance=3), STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "canvas_panel.png")
            fail("the canvas panel shows no mode buttons", app.end())
        if not wait_settled(screen, area_box(strip_area(main)), app):
            fail("the canvas panel was not drawn", app.end())

        # 3: a red stroke, a blue stroke, Ctrl+Z.
        click_in_strip(screen, app, main, RED, "red swatch", output_folder)
        stroke(screen, area, (STROKE_FROM, RED_ROW), (STROKE_TO, RED_ROW))
        if not wait_for(lambda: count(screen, inside, RED, 40) > 200, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "canvas_path.png")
            fail("the first drag painted no red stroke", app.end())
        # The stroke is measured once it is painted whole.
        red_before = steady(lambda: count(screen, inside, RED, 40), app) or \
            count(screen, inside, RED, 40)
        click_in_strip(screen, app, main, BLUE, "blue swatch", output_folder)
        stroke(screen, area, (STROKE_FROM, BLUE_ROW), (STROKE_TO, BLUE_ROW))
        if not wait_for(lambda: count(screen, inside, BLUE, 40) > 200, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "canvas_path.png")
            fail("the second drag painted no blue stroke", app.end())
        keys_to(screen, main[0], "z", ["Control_L"])
        if not wait_for(lambda: count(screen, inside, BLUE, 40) == 0, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "canvas_path.png")
            fail("Ctrl+Z did not take the blue stroke back", app.end())
        if count(screen, inside, RED, 40) < red_before * 0.95:
            fail("Ctrl+Z took the red stroke too", app.end())

        # 4: the eraser across the red stroke.
        click_in_strip(screen, app, main, ERASER_ICON, "eraser mode", output_folder)
        stroke(screen, area, (ERASE_COLUMN, ERASE_FROM), (ERASE_COLUMN, ERASE_TO))
        gap = at(area, ERASE_COLUMN, RED_ROW)
        gap_area = (gap[0] - 3, gap[1] - 3, gap[0] + 4, gap[1] + 4)
        if not wait_for(lambda: count(screen, gap_area, RED, 40) == 0, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "canvas_path.png")
            fail("the eraser left the red stroke whole", app.end())
        screen.move(main[1] + main[3] // 2, main[2] + main[4] - 20)
        wait_settled(screen, window_box(main), app)  # no hover left on the canvas
        save_screenshot(screen, output_folder, "canvas_path.png")
        show_other_pages(screen, app, main, output_folder)

        # 5: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved


def read_canvas(read_program, document, program, points):
    """The saved canvas's raster size and the colours at points (raster pixels) as
    {(x, y): (r, g, b, a)}."""
    library = os.path.join(os.path.dirname(os.path.abspath(program)), "Template")
    read = subprocess.run([read_program, document, library] +
                          ["%d,%d" % point for point in points],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          env=offscreen_environment())
    if read.returncode != 0:
        fail("the saved document did not open again", read.stdout)
    lines = read.stdout.decode("utf-8", "replace").splitlines()
    canvases = [line for line in lines if line.startswith("symbol " + CANVAS_GUID)]
    if len(canvases) != 1:
        fail("the saved document holds %d canvases, not 1" % len(canvases), read.stdout)
    sizes = [line.split() for line in lines if line.startswith("canvas ")]
    if len(sizes) != 1:
        fail("the reader printed no canvas size", read.stdout)
    size = (int(sizes[0][1]), int(sizes[0][3]))
    colours = {}
    for line in lines:
        if line.startswith("pixel "):
            x, y, r, g, b, a = (int(v) for v in line.split()[1:])
            colours[(x, y)] = (r, g, b, a)
    return size, colours, read.stdout


def main():
    program, make_program, read_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "READ_DOCUMENT", "OUTPUT_FOLDER"])
    with document_session(make_program, output_folder) as (folders, document, screen):
        saved = canvas_path(program, document, folders, output_folder, screen)
        size, _colours, output = read_canvas(read_program, saved, program, [])
        if size[0] < 100 or size[1] < 100:
            fail("the saved canvas is %d x %d pixels" % size, output)

        def point(fx, fy):
            return (int(size[0] * fx), int(size[1] * fy))
        red = point(0.3, RED_ROW)
        gap = point(ERASE_COLUMN, RED_ROW)
        blue = point(0.3, BLUE_ROW)
        _size, colours, output = read_canvas(read_program, saved, program, [red, gap, blue])
        r, g, b, a = colours.get(red, (0, 0, 0, 0))
        if a < 200 or r < 180 or g > 80 or b > 80:
            fail("the saved canvas shows no red stroke at %s: %s" % (red, colours.get(red)),
                 output)
        if colours.get(gap, (0, 0, 0, 0))[3] > 20:
            fail("the saved canvas shows no erased gap at %s: %s" % (gap, colours.get(gap)),
                 output)
        if colours.get(blue, (0, 0, 0, 0))[3] > 20:
            fail("the saved canvas still holds the undone blue stroke at %s: %s"
                 % (blue, colours.get(blue)), output)
    print("PASS: a canvas from the tools column took a red and a blue stroke; Ctrl+Z took the "
          "blue one back and the eraser cut a gap into the red one; the saved canvas holds "
          "the red stroke with its gap and no blue")


if __name__ == "__main__":
    main()
