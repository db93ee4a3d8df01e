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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, arguments, colour_pattern, document_session, fail, keys_to, other_windows,
    picture_changed, row_matches, save_screenshot, start, wait_for, window_box)
from zekraapp_effects import (  # noqa: E402
    choose_filter, open_effect_options, page_red, select_red_rectangle)

# "基础调整" in the open Filter menu, relative to the title: below seven entries of about 25.5
# pixels (the first centred 23 pixels under the title) and a separator of about 10.
ADJUSTMENT_ENTRY = (30, 23 + 7 * 25.5 + 10)


def effect_path(program, document, folders, output_folder, screen):
    app, main = start(program, folders, "effect-path", screen, document)
    with app:
        # 1: the document, and the red rectangle selected.
        main, _box, boxes = select_red_rectangle(
            screen, app, main, output_folder, "effect_not_selected.png",
            "selecting the red rectangle showed no effect and frame boxes in the property strip")
        red = page_red(screen, main)

        # 2: Filter menu, "基础调整".
        choose_filter(screen, app, main, ADJUSTMENT_ENTRY)
        if page_red(screen, main) < red * 9 // 10:
            fail("the adjustment with its neutral settings changed the rectangle's colour",
                 app.end())
        save_screenshot(screen, output_folder, "effect_adjustment_added.png")

        # 3: the effect's parameters, and the brightness raised.
        bubble = open_effect_options(screen, app, main, boxes[-2], "effect list")
        if bubble[1] < 0 or bubble[1] + bubble[3] > screen.width:
            fail("the effect list stands out of the screen at x %d, %d wide"
                 % (bubble[1], bubble[3]), app.end())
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
        # Ctrl+Z goes to the main window once the bubble is gone: while it is open it holds
        # the keyboard.
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Escape did not close the effect list", app.end())
        keys_to(screen, main[0], "z", ["Control_L"])
        if not wait_for(lambda: page_red(screen, main) >= red * 9 // 10, STEP_TIMEOUT, app):
            fail("Ctrl+Z did not bring the rectangle's colour back", app.end())
        # The second Ctrl+Z takes the effect off: the property strip's effect box shows it.
        before = screen.grab(window_box(main))
        keys_to(screen, main[0], "z", ["Control_L"])
        picture_changed(screen, window_box(main), before, app)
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
    groove = colour_pattern((200, 200, 200))
    for y in range(bubble[2], min(screen.height, bubble[2] + bubble[4])):
        xs = row_matches(screen, data, y, bubble[1], min(screen.width, bubble[1] + bubble[3]),
                         groove)
        if len(xs) >= 60:
            return (xs[0] + (xs[-1] - xs[0]) * 4 // 5, y + 1)
    return None


def main():
    program, make_program, output_folder = arguments(["PROGRAM", "MAKE_DOCUMENT", "OUTPUT_FOLDER"])
    with document_session(make_program, output_folder) as (folders, document, screen):
        effect_path(program, document, folders, output_folder, screen)
    print("PASS: the Filter menu added the neutral adjustment, its brightness slider changed "
          "the rectangle, two Ctrl+Z brought it back and Ctrl+Q ended the program")


if __name__ == "__main__":
    main()
