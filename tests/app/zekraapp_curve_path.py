#!/usr/bin/env python3
"""End-to-end path of the curve effect on the real program, driven by X input as a user would:

1. ZekraApp started on a document with three rectangles shows it; a click selects the pure
   red rectangle and Ctrl+R turns it into a picture symbol, still pure red;
2. the Filter menu ("滤镜") and its entry "曲线" add the curve effect; its shipped curve keeps
   the pure red of the picture;
3. the "参数" strip of the effect box opens the effect options with the curve panel: the
   histogram of the picture with its grid and the all-channel curve; its screen is saved as
   "curve_panel.png" into OUTPUT_FOLDER;
4. the all-channel curve's top right point dragged down to the middle darkens the picture:
   no pure red is left on the page ("curve_dragged.png");
5. Ctrl+Z brings the pure red back ("curve_undone.png"); two more Ctrl+Z take the effect and
   the picture back, and Ctrl+Q ends the program with exit code 0.

Usage: zekraapp_curve_path.py PROGRAM MAKE_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document). Runs on the X display named
by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the program is killed
if it outlives them.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, arguments, colour_pattern, decoration_boxes, document_session, fail, keys_to,
    row_matches, save_screenshot, start, wait_for, wait_settled, window_box)
from zekraapp_effects import (  # noqa: E402
    choose_filter, open_effect_options, page_box, page_red, select_red_rectangle)

# "曲线" in the open Filter menu, relative to the title: below fifteen entries of about 25.5
# pixels (the first centred 23 pixels under the title) and a separator of about 10.
CURVE_ENTRY = (30, 23 + 15 * 25.5 + 10)
# The histogram's grid lines.
GRID = (100, 100, 100)
# The histogram's bars in the all-channel view.
BAR = (191, 191, 191)


def histogram_box(screen, bubble):
    """The histogram in the effect options (window, x, y, width, height) as (left, top, right,
    bottom): its three horizontal grid lines, a quarter of its height apart, run across its
    whole width. None while they are not drawn."""
    data = screen.pixels()
    grid = colour_pattern(GRID)
    lines = []
    for y in range(max(0, bubble[2]), min(screen.height, bubble[2] + bubble[4])):
        xs = row_matches(screen, data, y, max(0, bubble[1]),
                         min(screen.width, bubble[1] + bubble[3]), grid)
        if len(xs) >= 100:
            lines.append((y, xs[0], xs[-1]))
    if len(lines) != 3:
        return None
    quarter = lines[1][0] - lines[0][0]
    return (lines[0][1], lines[0][0] - quarter, lines[0][2], lines[2][0] + quarter)


def bar_rows(screen, histogram):
    """How many rows of the histogram (left, top, right, bottom) show a bar's grey: the tallest
    bar spans its height once the histogram has the picture's tones."""
    data = screen.pixels()
    bar = colour_pattern(BAR)
    left, top, right, bottom = histogram
    return sum(1 for y in range(top, bottom) if row_matches(screen, data, y, left, right, bar))


def curve_path(program, document, folders, output_folder, screen):
    app, main = start(program, folders, "curve-path", screen, document)
    with app:
        # 1: the red rectangle selected and turned into a picture.
        main, box, _boxes = select_red_rectangle(
            screen, app, main, output_folder, "curve_not_selected.png",
            "selecting the red rectangle showed no effect and frame boxes")
        red = page_red(screen, main)
        keys_to(screen, main[0], "r", ["Control_L"])
        # The picture replaces the rectangle once its render has been written, a few frames
        # later, and is selected in its place: the property strip shows a picture's two boxes
        # (effects, frame) instead of a shape's three.
        wait_for(lambda: len(decoration_boxes(screen, main)) == 2, STEP_TIMEOUT, app)
        wait_settled(screen, page_box(main), app)
        screen.click(box[0] + 40, box[1] + 40)
        boxes = wait_for(lambda: [b for b in [decoration_boxes(screen, main)] if len(b) >= 2],
                         STEP_TIMEOUT, app)
        if not boxes or page_red(screen, main) < red * 9 // 10:
            save_screenshot(screen, output_folder, "curve_picture.png")
            fail("Ctrl+R left no selected pure red picture", app.end())

        # 2: Filter menu, "曲线".
        choose_filter(screen, app, main, CURVE_ENTRY)
        if page_red(screen, main) < red * 9 // 10:
            save_screenshot(screen, output_folder, "curve_added.png")
            fail("the shipped curve changed the pure red of the picture", app.end())

        # 3: the effect options with the curve panel.
        bubble = open_effect_options(screen, app, main, decoration_boxes(screen, main)[-2],
                                     "effect options")
        histogram = wait_for(lambda: histogram_box(screen, bubble), STEP_TIMEOUT, app)
        if not histogram:
            save_screenshot(screen, output_folder, "curve_panel.png")
            fail("the effect options showed no histogram grid", app.end())
        # The histogram's grab of the picture arrives a moment later: its tallest bar then
        # spans most of its height.
        left, top, right, bottom = histogram
        wait_for(lambda: bar_rows(screen, histogram) >= (bottom - top) // 2, STEP_TIMEOUT, app)
        wait_settled(screen, window_box(bubble), app)
        save_screenshot(screen, output_folder, "curve_panel.png")

        # 4: the top right point of the all-channel curve dragged down to the middle.
        screen.drag((right - 1, top + 1), (right - 1, (top + bottom) // 2))
        screen.key("Escape")
        if not wait_for(lambda: page_red(screen, main) == 0, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "curve_dragged.png")
            fail("dragging the curve's end down left the picture pure red", app.end())
        save_screenshot(screen, output_folder, "curve_dragged.png")

        # 5: Ctrl+Z undoes the drag; then the effect and the picture go.
        keys_to(screen, main[0], "z", ["Control_L"])
        if not wait_for(lambda: page_red(screen, main) >= red * 9 // 10, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "curve_undone.png")
            fail("Ctrl+Z did not bring the picture's pure red back", app.end())
        save_screenshot(screen, output_folder, "curve_undone.png")
        keys_to(screen, main[0], "z", ["Control_L"])
        keys_to(screen, main[0], "z", ["Control_L"])
        # The rectangle is back in the picture's place, unselected: the property strip shows
        # the document's properties, without the picture's boxes.
        wait_for(lambda: not decoration_boxes(screen, main), STEP_TIMEOUT, app)
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")


def main():
    program, make_program, output_folder = arguments(["PROGRAM", "MAKE_DOCUMENT", "OUTPUT_FOLDER"])
    with document_session(make_program, output_folder) as (folders, document, screen):
        curve_path(program, document, folders, output_folder, screen)
    print("PASS: Ctrl+R made a picture, the Filter menu added the curve effect, its panel showed "
          "the picture's histogram, a drag of the curve darkened the picture, Ctrl+Z brought it "
          "back and Ctrl+Q ended the program")


if __name__ == "__main__":
    main()
