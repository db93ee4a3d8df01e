#!/usr/bin/env python3
"""End-to-end path of a map sheet's scale on the real program, driven by X input as a user
would:

1. ZekraApp started on a document with three rectangles shows it; Ctrl+N and Enter make an
   empty page;
2. the map sheet's button and a drag on the page draw a wide sheet: its graticule of 10 degrees
   either way shows square cells (one scale) and reaches from the map area's left edge to its
   right, the world's width and no more (longitudes stop at 180 degrees); the property strip
   shows the sheet's extent;
3. the sheet's bottom-right handle dragged down and in makes it taller: the map is not
   squashed, its cells stay square and keep their size (the scale is kept, more map shows).
The screens of the drawn sheet, its property strip and the resized sheet are saved as
"map_scale_drawn.png", "map_scale_strip.png" and "map_scale_resized.png" into OUTPUT_FOLDER.

Usage: zekraapp_map_scale_path.py PROGRAM MAKE_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document). Runs on the X display named
by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the program is killed
if it outlives them.
"""
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, area_box, arguments, fail, make_document, save_screenshot, start,
    steady, wait_for, wait_settled)
from zekraapp_military_path import empty_page  # noqa: E402
from zekraapp_map_path import (  # noqa: E402
    draw_sheet, drag_held, sea_box, size, strip_box)

# The sheet's drag from the middle of the main window: far wider than the world's 2 : 1.
SHEET_DRAG = ((-330, -90), (330, 90))
# The bottom-right handle's drag: down and a little in.
HANDLE_DRAG = (-60, 140)
# A pixel of a grid line: far darker than the pale sea (220, 236, 247) it is drawn over.
DARK = 450
# Rows or columns sampled across the map area, and how many of them must cross a line.
SAMPLES = 7
CROSSED = 5


def dark(pixel):
    return sum(pixel) < DARK


def lines(screen, data, area, vertical):
    """The centres of the grid lines crossing the map area (left, top, right, bottom): vertical
    lines (meridians) as x positions, else parallels as y positions. A line must cross most of
    the sampled rows (columns), so that a label or a marker is not taken for one."""
    left, top, right, bottom = area
    inset = 3
    along = range(left + inset, right - inset + 1) if vertical \
        else range(top + inset, bottom - inset + 1)
    span = (top, bottom) if vertical else (left, right)
    samples = [span[0] + (span[1] - span[0]) * (k + 1) // (SAMPLES + 1) for k in range(SAMPLES)]
    hits = []
    for position in along:
        crossed = 0
        for sample in samples:
            x, y = (position, sample) if vertical else (sample, position)
            if dark(screen.pixel(data, x, y)):
                crossed += 1
        hits.append(crossed >= CROSSED)
    centres = []
    run = []
    for offset, hit in enumerate(hits):
        if hit:
            run.append(along[offset])
        elif run:
            centres.append(sum(run) / len(run))
            run = []
    if run:
        centres.append(sum(run) / len(run))
    return centres


def spacing(centres):
    gaps = [b - a for a, b in zip(centres, centres[1:])]
    return statistics.median(gaps) if len(gaps) >= 2 else None


def grid(screen, area):
    """The meridians' and parallels' positions and spacings over the map area, or None while
    either has too few lines to measure."""
    data = screen.pixels()
    meridians = lines(screen, data, area, True)
    parallels = lines(screen, data, area, False)
    dx, dy = spacing(meridians), spacing(parallels)
    if dx is None or dy is None:
        return None
    return meridians, parallels, dx, dy


def check_square(app, measured, what):
    meridians, parallels, dx, dy = measured
    if abs(dx - dy) > 1.5:
        fail("the %s sheet's graticule cells are not square: %.1f pixels between meridians, "
             "%.1f between parallels (meridians %s, parallels %s)"
             % (what, dx, dy, meridians, parallels), app.end())


def scale_path(program, document, folders, output_folder, screen):
    app, main = start(program, folders, "map_scale", screen, document)
    with app:
        # 1: Ctrl+N, Enter.
        main, centre, page = empty_page(screen, app, main)

        # 2: the map sheet's button and a wide drag.
        _, end_point, sheet = draw_sheet(screen, app, main, centre, page, SHEET_DRAG)
        save_screenshot(screen, output_folder, "map_scale_drawn.png")
        save_screenshot(screen, output_folder, "map_scale_strip.png", strip_box(main))
        if not sheet:
            fail("the drag drew no map sheet", app.end())
        drawn = steady(lambda: grid(screen, sheet), app)
        if not drawn:
            fail("the drawn sheet %s shows no graticule" % (sheet,), app.end())
        check_square(app, drawn, "drawn")
        meridians, _, dx, _ = drawn
        # The world's width fills the map area: meridians from edge to edge, 36 cells.
        width = size(sheet)[0]
        if meridians[0] - sheet[0] > 3 * dx or sheet[2] - meridians[-1] > 3 * dx or \
                abs(width / dx - 36) > 1:
            fail("the graticule of the drawn sheet %s does not span the world across it "
                 "(meridians %s, %.1f apart)" % (sheet, meridians, dx), app.end())

        # 3: the bottom-right handle, dragged down and in.
        corner = end_point
        drag_held(screen, (corner[0] + 1, corner[1] + 1),
                  (corner[0] + 1 + HANDLE_DRAG[0], corner[1] + 1 + HANDLE_DRAG[1]))
        grown = wait_for(lambda: (lambda box: box if box and size(box)[1] > size(sheet)[1] + 60
                                  else None)(sea_box(screen, page)), STEP_TIMEOUT, app)
        if not grown or not wait_settled(screen, area_box(page), app):
            fail("dragging the sheet's handle did not make it taller (%s, now %s)"
                 % (sheet, sea_box(screen, page)), app.end())
        resized = sea_box(screen, page)
        save_screenshot(screen, output_folder, "map_scale_resized.png")
        after = grid(screen, resized)
        if not after:
            fail("the resized sheet %s shows no graticule" % (resized,), app.end())
        check_square(app, after, "resized")
        if abs(after[2] - dx) > 1.5:
            fail("resizing the sheet changed the map's scale: %.1f pixels between meridians, "
                 "%.1f before" % (after[2], dx), app.end())
    app.end()


def main():
    program, make_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        scale_path(program, document, folders, output_folder, screen)
        screen.close()
    print("PASS: a wide map sheet drawn from the tools column shows the world at one scale, "
          "and a taller sheet after its handle's drag keeps that scale")


if __name__ == "__main__":
    main()
