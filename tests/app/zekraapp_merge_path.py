#!/usr/bin/env python3
"""End-to-end path of the symbol merge tool on the real program, driven by X input as a user
would:

1. ZekraApp started on a document with three rectangles shows it;
2. the merge tool's button in the tools column's fixed group (the second of its fourth row)
   becomes the current tool and opens the bubble of the merge modes; a click on its first row,
   the centred frame, closes it;
3. the red rectangle (200 x 150) dragged onto the blue one (120 x 80) becomes the blue one's
   centred frame: its picture, larger than the blue rectangle, shows red around it, and the
   frame's option bubble opens;
4. Ctrl+Z takes the frame off: no red is left around the blue rectangle;
5. the blue rectangle clicked and turned into a picture with Ctrl+R looks as it did;
6. Alt+S adds the picture's traced outline; Ctrl+S saves, Ctrl+Q ends the program, and the
   saved document holds the picture where the rectangle was and the outline shape.
The screens of the mode bubble and of the framed rectangle are saved as "merge_mode_bubble.png"
and "merge_framed.png" into OUTPUT_FOLDER.

Usage: zekraapp_merge_path.py PROGRAM MAKE_DOCUMENT READ_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document), READ_DOCUMENT lists the
saved one (zekra_read_document). Runs on the X display named
by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the program is killed
if it outlives them.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, TIMEOUT, area_box, arguments, colour_pattern, decoration_boxes, fail,
    file_replaced, file_state, keys_to, main_takes_mouse, make_document, other_windows, pixel_count,
    read_document, red_box, row_matches, save_screenshot, start, wait_for, wait_opened,
    wait_settled, window_opened)
from zekraapp_map_path import IN_USE, drag_held  # noqa: E402
from zekraapp_new_document_path import rectangle_creator  # noqa: E402

# The merge tool's button from the rectangle creator's centre: the second of the fixed group's
# fourth row, one row and the group's 1-pixel line above the first creator.
MERGE_BUTTON = (50, -51)
# The rows of the mode bubble: 28 pixels high below a 1-pixel border; the first is the centred
# frame.
MODE_ROW = 28
BLUE = (0, 0, 255)
# The fill of a traced outline shape.
OUTLINE = (128, 200, 200)
PICTURE_GUID = "4506ffff-c4aa-4859-944d-33c3dcecce1c"
RECTANGLE_GUID = "D81B7313-B027-46CE-8C77-933B38A28ACF"
RED = (255, 0, 0)
# The property strip, from the main window's top: its previews show the selected symbol's
# colours.
STRIP = (30, 140)


def colour_xs(screen, data, colour, area):
    """Row by row, every 2 pixels of every second row, the (y, xs) of the pixels of colour
    inside area (left, top, right, bottom) of the screen bytes data."""
    left, top, right, bottom = area
    pattern = colour_pattern(colour)
    for y in range(top, bottom, 2):
        yield y, [x for x in row_matches(screen, data, y, left, right, pattern)
                  if (x - left) % 2 == 0]


def colour_box(screen, colour, area):
    """The box (left, top, right, bottom) of the pixels of colour inside area, or None."""
    rows = [(y, xs) for y, xs in colour_xs(screen, screen.pixels(), colour, area) if xs]
    if not rows:
        return None
    return (min(xs[0] for _y, xs in rows), rows[0][0], max(xs[-1] for _y, xs in rows),
            rows[-1][0])


def colour_count(screen, colour, area):
    """How many pixels of colour lie inside area, counted every 2 pixels."""
    return sum(len(xs) for _y, xs in colour_xs(screen, screen.pixels(), colour, area))


def page_area(main):
    """The page view: right of the tools column, below the property strip, above the status
    bar."""
    return (main[1] + 110, main[2] + 150, main[1] + main[3] - 10, main[2] + main[4] - 40)


def merge_path(program, document, folders, output_folder, screen):
    app, main = start(program, folders, "merge-path", screen, document)
    with app:
        # 1: the document.
        if not wait_for(lambda: red_box(screen), TIMEOUT, app):
            fail("the document's red rectangle did not show", app.end())
        main = main_takes_mouse(screen, app, main)
        screen.focus(main[0])
        area = page_area(main)
        red = red_box(screen, area[1])
        blue = colour_box(screen, BLUE, area)
        if not red or not blue:
            fail("the red and blue rectangles are not both on the page", app.end())

        # 2: the merge button and its bubble.
        creator = rectangle_creator(screen, main)
        if creator is None:
            fail("the creator buttons were not found", app.end())
        button = (creator[0] + MERGE_BUTTON[0], creator[1] + MERGE_BUTTON[1])
        beneath = screen.pixels()
        screen.click(*button)
        opened = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                             beneath)
        if not opened:
            save_screenshot(screen, output_folder, "merge_mode_bubble.png")
            fail("a click on the merge button opened no mode bubble", app.end())
        bubble, beneath = opened
        # The main window draws the button in use on its own.
        if window_opened(screen, app, bubble[0], beneath) is None:
            fail("the mode bubble did not settle on the screen", app.end())
        wait_for(lambda: screen.pixel(screen.pixels(), button[0] - 15, button[1] - 15) == IN_USE,
                 STEP_TIMEOUT, app)
        save_screenshot(screen, output_folder, "merge_mode_bubble.png")
        if screen.pixel(screen.pixels(), button[0] - 15, button[1] - 15) != IN_USE:
            fail("the merge button is not shown in use after its click", app.end())
        _window, x, y, width, _height = bubble[0]
        screen.click(x + width // 2, y + 1 + MODE_ROW // 2)
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("a click on the centred frame left the mode bubble open", app.end())

        # 3: red onto blue; the press on red away from the green rectangle over its lower right
        # corner. The red picture is centred on the blue rectangle: it stands out 40 pixels left
        # and right of it and 35 above and below.
        around = (blue[0] - 30, blue[1] - 25, blue[2] + 30, blue[3] + 25)
        if colour_count(screen, RED, around) > 0:
            fail("red shows around the blue rectangle before the merge", app.end())
        start_point = (red[0] + 30, red[1] + 30)
        end_point = ((blue[0] + blue[2]) // 2, (blue[1] + blue[3]) // 2)
        drag_held(screen, start_point, end_point)
        options = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
        if not options:
            save_screenshot(screen, output_folder, "merge_framed.png")
            fail("the merge opened no frame option bubble", app.end())
        # Most of the band around the blue rectangle is red: its four sides, 2-pixel steps.
        band = ((around[2] - around[0]) * (around[3] - around[1])
                - (blue[2] - blue[0]) * (blue[3] - blue[1])) // 4
        if not wait_for(lambda: colour_count(screen, RED, around) > band // 2, STEP_TIMEOUT,
                        app):
            save_screenshot(screen, output_folder, "merge_framed.png")
            fail("the blue rectangle shows no red frame (%d red pixels around it, band %d)"
                 % (colour_count(screen, RED, around), band), app.end())
        if not wait_settled(screen, area_box(area), app):
            fail("the page did not settle with the framed rectangle", app.end())
        save_screenshot(screen, output_folder, "merge_framed.png")

        # 4: Ctrl+Z.
        screen.key("Escape")
        wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app)
        keys_to(screen, main[0], "z", ["Control_L"])
        if not wait_for(lambda: colour_count(screen, RED, around) == 0, STEP_TIMEOUT, app):
            fail("Ctrl+Z did not take the frame off the blue rectangle", app.end())

        # 5: the blue rectangle selected and turned into a picture with Ctrl+R: inside its box
        # (a 2-pixel edge band excepted) the screen stays as it was within 8 per channel.
        inner = (blue[0] + 2, blue[1] + 2, blue[2] - 2, blue[3] - 2)
        before = box_pixels(screen, inner)
        screen.click(*end_point)
        # The property strip shows the selected rectangle's blue.
        strip = (main[1], main[2] + STRIP[0], main[3], STRIP[1] - STRIP[0])
        if not wait_for(lambda: pixel_count(screen.grab(strip), BLUE) > 1000, STEP_TIMEOUT,
                        app):
            fail("a click on the blue rectangle did not select it", app.end())
        keys_to(screen, main[0], "r", ["Control_L"])
        # The picture replaces the rectangle once its render has been written, a few frames
        # later, and is selected in its place: the property strip shows a picture's two boxes
        # (effects, frame) instead of a shape's three. The saved document below shows that the
        # picture is the rectangle's.
        if not wait_for(lambda: len(decoration_boxes(screen, main)) == 2, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "merge_rasterized.png")
            fail("Ctrl+R put no picture in the rectangle's place", app.end())
        if not wait_settled(screen, area_box(around), app):
            fail("the page did not settle with the picture", app.end())
        after = box_pixels(screen, inner)
        worst = max(max(abs(a - b) for a, b in zip(p, q)) for p, q in zip(before, after))
        if worst > 8:
            save_screenshot(screen, output_folder, "merge_rasterized.png")
            fail("the picture made by Ctrl+R differs from the rectangle by %d" % worst,
                 app.end())

        # 6: Alt+S traces the picture's outline: a path shape filled (128, 200, 200) over it.
        keys_to(screen, main[0], "s", ["Alt_L"])
        if not wait_for(lambda: colour_count(screen, OUTLINE, inner) >
                        (inner[2] - inner[0]) * (inner[3] - inner[1]) // 8, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "merge_outline.png")
            fail("Alt+S showed no outline shape over the picture", app.end())
        # The document is written before the program is asked to quit; the save takes no key
        # before it has finished.
        written = file_state(document)
        keys_to(screen, main[0], "s", ["Control_L"])
        if not file_replaced(document, written, app):
            fail("Ctrl+S did not write the document", app.end())
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q after the saved picture and outline")


def box_pixels(screen, area):
    """The pixels (R, G, B) inside area (left, top, right, bottom), every 2 pixels of every
    second row."""
    data = screen.pixels()
    left, top, right, bottom = area
    return [screen.pixel(data, x, y) for y in range(top, bottom, 2) for x in range(left, right, 2)]


def check_saved(read_program, document, program):
    """The saved document: the blue rectangle became a picture placed at its corner (500, 300),
    and an outline shape was added: four symbols."""
    lines, output = read_document(read_program, document, program)
    symbols = []
    for line in lines:
        if line.startswith("symbol "):
            symbols.append([line.split(), ""])
        elif line.startswith("attributes ") and symbols:
            symbols[-1][1] = line
    if not any(words[1] == PICTURE_GUID and "point(500,300)" in attributes
               for words, attributes in symbols):
        fail("the saved document has no picture where the blue rectangle was", output)
    if any(words[1] == RECTANGLE_GUID and words[2:4] == ["500", "300"]
           for words, _attributes in symbols):
        fail("the blue rectangle is still in the saved document", output)
    if len(symbols) != 4:
        fail("the saved document holds %d symbols, not the three of the start and the "
             "outline" % len(symbols), output)


def main():
    program, make_program, read_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "READ_DOCUMENT", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        merge_path(program, document, folders, output_folder, screen)
        screen.close()
        check_saved(read_program, document, program)
    print("PASS: the merge tool's button opened its mode bubble; the red rectangle dropped on "
          "the blue one became its centred frame with the frame options open, and Ctrl+Z took "
          "it off; Ctrl+R turned the blue rectangle into a picture looking the same, Alt+S "
          "added its outline, and the saved document holds both")


if __name__ == "__main__":
    main()
