#!/usr/bin/env python3
"""End-to-end path from a starter document template on the real program, driven by X input as
a user would:

1. ZekraApp, started without a document on a copy of the resource folder the build puts beside
   it (with the starter package), shows the welcome dialog with the starter templates; its
   screen is saved as a PNG into OUTPUT_FOLDER;
2. a click on the first template tile (the presentation) closes the welcome dialog and shows
   the template's title page in the main window (its light gradient fills the middle of the
   page view); the screen is saved again;
3. Ctrl+Shift+S opens the save file dialog, a typed name and Enter save the document;
4. Ctrl+Q ends the program with exit code 0;
5. the saved document opens again on the core with the template's page size, its further
   stages and the symbols of its title page.

Usage: zekraapp_starter_template_path.py PROGRAM READ_DOCUMENT OUTPUT_FOLDER
READ_DOCUMENT opens a document and lists its stages and symbols (zekra_read_document). Runs on
the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded;
the program is killed if it outlives them.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, TIMEOUT, Screen, arguments, fail, keys_to, read_document, save_screenshot,
    save_through_dialog, start, title_names, wait_for, wait_for_welcome, wait_settled,
    welcome_windows, window_box)
from zekraapp_e2e import shipped_resources_copy  # noqa: E402

DOCUMENT_NAME = "from template"
# The presentation template: a 1280 x 720 title page and three further pages; its title page
# holds an accent bar and two texts.
PAGE_SIZE = "stage 1280 x 720"
FURTHER_STAGES = "stages 3"
TITLE_SYMBOLS = 3
# The first template tile, from the welcome dialog's top left corner: the template panel starts
# 223 px into the content at (17, 67), scaled by its width over 1558; its first tile (172 px
# square at that scale) lies 34 px into it, below the "模板" title and the package name.
FIRST_TEMPLATE = (17 + 223 + 34 + 86, 67 + 120 + 86)


def page_share(screen, main):
    """Share of pixels in a 200 x 120 box in the middle of the main window that are light blue
    to white (the title page's gradient), neither the grey around the page nor black."""
    data = screen.pixels()
    cx, cy = main[1] + main[3] // 2, main[2] + main[4] // 2
    inside = total = 0
    for y in range(cy - 180, cy - 60, 4):
        for x in range(cx - 100, cx + 100, 4):
            total += 1
            r, g, b = screen.pixel(data, x, y)
            if b >= 200 and b >= r + 10 and g >= 150:
                inside += 1
    return inside / total


def template_path(program, folders, output_folder, screen):
    """Steps 1 to 4; gives the saved file."""
    app, main = start(program, folders, "starter", screen,
                      resources=shipped_resources_copy(program, folders, "starter"))
    with app:
        welcome = wait_for_welcome(screen, app)
        window, x, y, width, height = welcome
        # The template tiles are drawn once their icons have loaded.
        tile = (x + FIRST_TEMPLATE[0], y + FIRST_TEMPLATE[1])
        if not wait_for(lambda: screen.pixel(screen.pixels(), *tile) not in
                        [(0, 0, 0), (230, 230, 230)], STEP_TIMEOUT, app):
            fail("the welcome dialog shows no template tile", app.end())
        if not wait_settled(screen, window_box(welcome), app):
            fail("the welcome dialog did not settle with its template tiles", app.end())
        save_screenshot(screen, output_folder, "starter_welcome.png")
        before = page_share(screen, main)

        # 2: the first template tile.
        screen.click(*tile)
        if not wait_for(lambda: not welcome_windows(screen, app), STEP_TIMEOUT, app):
            fail("a click on the template tile did not close the welcome dialog", app.end())
        if not wait_for(lambda: page_share(screen, main) >= 0.8, TIMEOUT, app):
            fail("the template's title page did not show (share %.2f before, %.2f now)"
                 % (before, page_share(screen, main)), app.end())
        if not wait_settled(screen, window_box(main), app):
            fail("the main window did not settle with the title page", app.end())
        save_screenshot(screen, output_folder, "starter_document.png")

        # 3: Ctrl+Shift+S, a typed name, Enter.
        saved = save_through_dialog(screen, app, main, folders, DOCUMENT_NAME,
                                    ["Control_L", "Shift_L"], "Ctrl+Shift+S")
        # The file appears before the save has finished; the title names it after that.
        if not title_names(screen, app, main, DOCUMENT_NAME):
            fail("the window's title did not name \"%s\" after the save" % DOCUMENT_NAME,
                 app.end())

        # 4: Ctrl+Q.
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")
    return saved


def main():
    program, read_program, output_folder = arguments(["PROGRAM", "READ_DOCUMENT", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        screen = Screen()
        saved = template_path(program, folders, output_folder, screen)
        screen.close()

        # 5: the saved document has the template's pages.
        lines, output = read_document(read_program, saved, program)
        if PAGE_SIZE not in lines or FURTHER_STAGES not in lines:
            fail("the saved document is not the template's (%s, %s expected)"
                 % (PAGE_SIZE, FURTHER_STAGES), output)
        symbols = [line for line in lines if line.startswith("symbol ")]
        if len(symbols) != TITLE_SYMBOLS:
            fail("the title page holds %d symbols, not %d" % (len(symbols), TITLE_SYMBOLS),
                 output)
    print("PASS: the welcome dialog's starter template made a document with its %s further "
          "stages, saved as \"%s.zis\", clean exit on Ctrl+Q" % (FURTHER_STAGES.split()[1],
                                                                 DOCUMENT_NAME))


if __name__ == "__main__":
    main()
