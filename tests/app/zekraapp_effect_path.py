#!/usr/bin/env python3
"""End-to-end path of an effect on the real program, driven by X input as a user would:

1. ZekraApp started on a document with three rectangles shows it; a click on the pure red
   rectangle selects it;
2. the Filter menu ("滤镜") and its entry "基础调整" add the basic adjustment to the rectangle;
   its settings start neutral, so the rectangle stays pure red;
3. the "参数" strip of the effect box in the property strip opens the effect list with the
   adjustment's attribute editor; a click on the right part of its first slider ("亮度",
   brightness) brightens the rectangle: no pure red is left on the screen;
4. Ctrl+Z undoes the brightness (pure red again), a second Ctrl+Z takes the effect off; the
   screens of steps 2 to 4 are saved as PNG files into OUTPUT_FOLDER;
5. with the document back at its saved state, Ctrl+Q ends the program with exit code 0 (with
   a change left it would stop at the save reminder).

Usage: zekraapp_effect_path.py PROGRAM MAKE_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document). Runs on the X display named
by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the program is killed
if it outlives them.
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    RED, STEP_TIMEOUT, TIMEOUT, Screen, arguments, fail, keys_to, main_window, make_document,
    other_windows, red_box, save_screenshot, start, wait_for)
from zekraapp_e2e import BOX_SIZE, decoration_boxes  # noqa: E402

# The "滤镜" title in the menu bar, from the main window's top left corner; the titles stand
# 58 pixels apart from "文件" at 72.
FILTER_TITLE = (72 + 4 * 58, 11)
# "基础调整" in the open Filter menu, relative to the title: below seven entries of about 25.5
# pixels (the first centred 23 pixels under the title) and a separator of about 10.
ADJUSTMENT_ENTRY = (30, 23 + 7 * 25.5 + 10)
# The page view: below the property strip, right of the tools column, above the status bar.
PAGE_TOP, PAGE_LEFT, PAGE_BOTTOM_MARGIN = 150, 110, 40


def page_red(screen, main):
    """The number of pure red pixels in the page view (the property strip's swatches and
    previews, which show the rectangle's own colour, do not count)."""
    data = screen.pixels()
    count = 0
    for y in range(main[2] + PAGE_TOP, main[2] + main[4] - PAGE_BOTTOM_MARGIN):
        row = data[(y * screen.width + main[1] + PAGE_LEFT) * 4:
                   (y * screen.width + main[1] + main[3]) * 4]
        count += sum(1 for match in RED.finditer(row) if match.start() % 4 == 0)
    return count


def effect_path(program, document, folders, output_folder, screen):
    app, main = start(program, folders, "effect-path", screen, document)
    with app:
        # 1: the document, and the red rectangle selected.
        box = wait_for(lambda: red_box(screen), TIMEOUT, app)
        if not box:
            fail("the document's red rectangle did not show", app.end())
        time.sleep(1)  # the window takes no mouse input in its first moments
        box = red_box(screen)
        # The window's size as it is now, after it was maximised.
        main = main_window(screen, app) or main
        screen.focus(main[0])
        # A shape shows three boxes: its style, its effects and its frame. A click that comes
        # while the window still takes no input is repeated.
        boxes = None
        for _ in range(3):
            screen.click(box[0] + 40, box[1] + 40)
            boxes = wait_for(lambda: [b for b in [decoration_boxes(screen, main)] if len(b) >= 3],
                             STEP_TIMEOUT // 3, app)
            if boxes:
                break
        red = page_red(screen, main)
        if not boxes:
            save_screenshot(screen, output_folder, "effect_not_selected.png")
            fail("selecting the red rectangle showed no effect and frame boxes in the property "
                 "strip", app.end())

        # 2: Filter menu, "基础调整".
        title = (main[1] + FILTER_TITLE[0], main[2] + FILTER_TITLE[1])
        screen.click(*title)
        if not wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("a click on the Filter title opened no menu", app.end())
        time.sleep(0.5)  # the menu's window is mapped before it is drawn
        screen.click(int(title[0] + ADJUSTMENT_ENTRY[0]), int(title[1] + ADJUSTMENT_ENTRY[1]))
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("the Filter menu stayed open", app.end())
        time.sleep(0.5)
        if page_red(screen, main) < red * 9 // 10:
            fail("the adjustment with its neutral settings changed the rectangle's colour",
                 app.end())
        save_screenshot(screen, output_folder, "effect_adjustment_added.png")

        # 3: the effect's parameters, and the brightness raised.
        effect_box = boxes[0][-2]
        # The "参数" strip: the lower right quarter of the box, 23 pixels high.
        screen.click(effect_box[2] - BOX_SIZE // 4, effect_box[3] - 11)
        bubble = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
        if not bubble:
            fail("the \"参数\" strip opened no effect list", app.end())
        bubble = bubble[0]
        if bubble[1] < 0 or bubble[1] + bubble[3] > screen.width:
            fail("the effect list stands out of the screen at x %d, %d wide"
                 % (bubble[1], bubble[3]), app.end())
        time.sleep(1)
        save_screenshot(screen, output_folder, "effect_parameters.png")
        slider = wait_for(lambda: brightness_slider(screen, bubble), STEP_TIMEOUT, app)
        if slider is None:
            fail("the effect list showed no brightness slider", app.end())
        screen.click(*slider)
        if not wait_for(lambda: page_red(screen, main) == 0, STEP_TIMEOUT, app):
            fail("raising the brightness left the rectangle pure red", app.end())
        save_screenshot(screen, output_folder, "effect_brightness_raised.png")

        # 4: undo twice.
        screen.key("Escape")
        keys_to(screen, main[0], "z", ["Control_L"])
        if not wait_for(lambda: page_red(screen, main) >= red * 9 // 10, STEP_TIMEOUT, app):
            fail("Ctrl+Z did not bring the rectangle's colour back", app.end())
        keys_to(screen, main[0], "z", ["Control_L"])
        time.sleep(0.5)
        if page_red(screen, main) < red * 9 // 10:
            fail("the second Ctrl+Z changed the rectangle's colour", app.end())
        save_screenshot(screen, output_folder, "effect_undone.png")

        # 5: nothing left to save: Ctrl+Q ends the program.
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")


def brightness_slider(screen, bubble):
    """A point on the right part of the first slider in the effect list bubble (window,
    x, y, width, height): the topmost grey slider groove ("#c8c8c8") in it."""
    data = screen.pixels()
    groove = (200, 200, 200)
    for y in range(bubble[2], min(screen.height, bubble[2] + bubble[4])):
        xs = [x for x in range(bubble[1], min(screen.width, bubble[1] + bubble[3]))
              if screen.pixel(data, x, y) == groove]
        if len(xs) >= 60:
            return (xs[0] + (xs[-1] - xs[0]) * 4 // 5, y + 1)
    return None


def main():
    program, make_program, output_folder = arguments(["PROGRAM", "MAKE_DOCUMENT", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        effect_path(program, document, folders, output_folder, screen)
        screen.close()
    print("PASS: the Filter menu added the neutral adjustment, its brightness slider changed "
          "the rectangle, two Ctrl+Z brought it back and Ctrl+Q ended the program")


if __name__ == "__main__":
    main()
