#!/usr/bin/env python3
"""End-to-end path of the pie chart on the real program, driven by X input as a user would:

1. ZekraApp started on a document with three rectangles shows it; Ctrl+N and Enter make an
   empty page;
2. the pie chart's button in the tools column (scrolled there by the wheel) and a drag on the
   page draw a pie chart of the template's sample table: one pie in red, dark red, green and
   dark green;
3. "导入表格" in the chart's panel and the typed path of a CSV file of three rows and two
   columns replace the table: three pies in red and dark red, no green left; "编辑表格" opens
   the table's grid, which Escape closes;
4. the panel's page "饼图" and its tab "三维" turn the pies into three-dimensional ones,
   flattened by their view angle: the middle pie becomes clearly lower than wide;
5. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program; the file holds
   the pie chart with the imported table and the three-dimensional style.
The screens with the table's grid and with the three-dimensional pies are saved as
"chart_table.png" and "chart_pies.png" into OUTPUT_FOLDER.

Usage: zekraapp_chart_path.py PROGRAM MAKE_DOCUMENT READ_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); READ_DOCUMENT lists a saved
document's symbols with their attributes (zekra_read_document). Runs on the X display named by
DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the program is killed if
it outlives them.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_damaged_files import type_path  # noqa: E402
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, area_box, arguments, colour_box, document_session, fail, other_windows,
    read_document, save_screenshot, start, wait_for, wait_opened, wait_settled, window_opened)
from zekraapp_map_path import drag_selecting  # noqa: E402
from zekraapp_military_path import empty_page, save_and_quit  # noqa: E402
from zekraapp_tools import click_end_creator  # noqa: E402

PIE_GUID = "B62D1430-A4D2-465F-B68A-5EDEFFA8D68A"
DOCUMENT_NAME = "pie chart"
# The pie chart's icon in the tools column is the only one with this yellow sector.
ICON_YELLOW = (240, 180, 40)
# The chart's drag, from the middle of the main window: wide enough for three pies in a row.
CHART_DRAG = ((-240, -120), (240, 130))
# The first colours of the chart's fixed palette.
RED = (255, 0, 0)
GREEN = (0, 128, 0)
# The table imported: three series of two categories.
CSV = "地区,男,女\n东,30,70\n西,55,45\n南,80,20\n"
# The chart's panel: tabs of 36 x 16 pixels, 2 apart, at its top left ("表格", "外观", "饼图"),
# the shown page's tab filled blue; the page 4 pixels below them. The table page starts with
# "编辑表格" and "导入表格" (64 x 18, 4 apart), the pie page with "二维", "三维", "阴影" (as the
# tabs).
TAB_BLUE = (32, 128, 208)
EDIT_BUTTON = (32, 20 + 9)
IMPORT_BUTTON = (64 + 4 + 32, 20 + 9)
PIE_TAB = (2 * 38 + 18, 8)
TAB_3D = (38 + 18, 20 + 8)
IMPORT_TITLE = "导入表格"
# The folder of the screenshots, set by main().
SHOTS = [""]
# The property strip above the page, from the main window's top.
STRIP = (30, 132)


def blue_runs(screen, data, area):
    """The boxes of the runs of the tabs' blue along each row of area, merged where they
    touch: a list of [left, top, right, bottom]."""
    left, top, right, bottom = area

    def blue(x, y):
        return all(abs(a - b) <= 6 for a, b in zip(screen.pixel(data, x, y), TAB_BLUE))
    boxes = []
    for y in range(top, bottom):
        x = left
        while x < right:
            if blue(x, y):
                start = x
                while x < right and blue(x, y):
                    x += 1
                for box in boxes:
                    if box[3] >= y - 1 and box[0] <= x and start <= box[2]:
                        box[0], box[2], box[3] = min(box[0], start), max(box[2], x - 1), y
                        break
                else:
                    boxes.append([start, y, x - 1, y])
            x += 1
    return boxes


def first_tab(screen, main):
    """The box of the chart panel's first tab, "表格", filled while its page shows: the
    topmost, then leftmost, filled box of a tab's size in the property strip."""
    area = (main[1], main[2] + STRIP[0], main[1] + main[3], main[2] + STRIP[1])
    boxes = [b for b in blue_runs(screen, screen.pixels(), area)
             if 32 <= b[2] - b[0] + 1 <= 38 and 13 <= b[3] - b[1] + 1 <= 18]
    return min(boxes, key=lambda b: (b[1], b[0])) if boxes else None


def reddish(colour):
    """Red and dark red, also in the darker band of a three-dimensional pie."""
    r, g, b = colour
    return r > 90 and g < 50 and b < 50


def middle_pie(screen, chart):
    """The box of the red and dark red pixels of the middle pie of three: of the runs of
    columns with such pixels in the middle third of the chart, the widest (a neighbour's edge
    may reach into the third, the pies standing right of the legend)."""
    data = screen.pixels()
    left, top, right, bottom = chart
    third = (right - left) // 3
    found = {}
    for y in range(top, bottom):
        for x in range(left + third, right - third):
            if reddish(screen.pixel(data, x, y)):
                low, high = found.get(x, (y, y))
                found[x] = (min(low, y), max(high, y))
    runs = []
    for x in sorted(found):
        if runs and x == runs[-1][-1] + 1:
            runs[-1].append(x)
        else:
            runs.append([x])
    if not runs:
        return None
    widest = max(runs, key=len)
    return (widest[0], min(found[x][0] for x in widest), widest[-1],
            max(found[x][1] for x in widest))


def import_table(screen, app, main, button, path):
    """A click on "导入表格", the typed path and Enter in the file dialog. The completer's list
    under the name field may show the file as Enter comes: the name field hides it and takes
    the Enter all the same, so the one Enter closes the dialog."""
    beneath = screen.pixels()
    screen.click(button[0] + IMPORT_BUTTON[0], button[1] + IMPORT_BUTTON[1])
    opened = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                               if screen.title(w[0]) == IMPORT_TITLE],
                         STEP_TIMEOUT, beneath)
    if not opened:
        save_screenshot(screen, SHOTS[0], "chart_pies.png")
        fail("\"导入表格\" opened no file dialog titled \"%s\" (windows: %s)"
             % (IMPORT_TITLE, [screen.title(w[0]) for w in other_windows(screen, app, main)]),
             app.end())
    chooser, beneath = opened
    # The file dialog lists its folder before its name field takes keys.
    if window_opened(screen, app, chooser[0], beneath) is None:
        fail("the table's file dialog did not settle on the screen", app.end())
    screen.focus(chooser[0][0])
    type_path(screen, path)
    chosen = chooser[0][0].id
    screen.key("Return")
    if wait_for(lambda: chosen not in [w[0].id for w in screen.windows(app.process.pid)],
                STEP_TIMEOUT, app):
        return
    fail("Enter did not close the table's file dialog", app.end())


def chart_path(program, document, folders, table, output_folder, screen):
    """Steps 1 to 5 up to the program's end; gives the saved file."""
    app, main = start(program, folders, "chart", screen, document)
    with app:
        # 1: Ctrl+N, Enter.
        main, centre, page = empty_page(screen, app, main)

        # 2: the pie chart's button and a drag.
        click_end_creator(screen, app, main, ICON_YELLOW, 15, "pie chart", output_folder,
                          "chart_pies.png")
        start_point = (centre[0] + CHART_DRAG[0][0], centre[1] + CHART_DRAG[0][1])
        end_point = (centre[0] + CHART_DRAG[1][0], centre[1] + CHART_DRAG[1][1])
        # The new chart is selected, and its panel shows, once the program took the release.
        drag_selecting(screen, app, main, start_point, end_point)
        chart = (start_point[0], start_point[1], end_point[0], end_point[1])
        if not wait_for(lambda: colour_box(screen, None, chart, GREEN, 4),
                        STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "chart_pies.png")
            fail("the drag drew no pie chart of the sample table", app.end())

        # 3: the CSV through the panel.
        button = wait_for(lambda: first_tab(screen, main), STEP_TIMEOUT, app)
        if not button:
            save_screenshot(screen, output_folder, "chart_pies.png")
            fail("the new chart shows no chart panel", app.end())
        import_table(screen, app, main, button, table)
        if not wait_for(lambda: not colour_box(screen, None, chart, GREEN, 4)
                        and colour_box(screen, None, chart, RED, 4), STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "chart_pies.png")
            fail("the imported table did not replace the sample", app.end())
        # The grid of "编辑表格" shows the imported table; Escape closes it.
        beneath = screen.pixels()
        screen.click(button[0] + EDIT_BUTTON[0], button[1] + EDIT_BUTTON[1])
        opened = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                             beneath)
        if not opened:
            fail("\"编辑表格\" opened no table grid", app.end())
        if window_opened(screen, app, opened[0][0], opened[1]) is None:
            fail("the table grid did not settle on the screen", app.end())
        save_screenshot(screen, output_folder, "chart_table.png")
        screen.key("Escape")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Escape did not close the table grid", app.end())
        flat = wait_for(lambda: middle_pie(screen, chart), STEP_TIMEOUT, app)
        width, height = flat[2] - flat[0] + 1, flat[3] - flat[1] + 1
        if not (width > 30 and abs(height - width) <= 0.1 * width):
            save_screenshot(screen, output_folder, "chart_pies.png")
            fail("the middle pie %s is not round" % (flat,), app.end())

        # 4: the page "饼图", its tab "三维".
        screen.click(button[0] + PIE_TAB[0], button[1] + PIE_TAB[1])
        if not wait_for(lambda: (lambda tab: tab and tab[0] > button[0] + 60)(
                first_tab(screen, main)), STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "chart_pies.png")
            fail("a click on the tab \"饼图\" did not show the pie page", app.end())
        screen.click(button[0] + TAB_3D[0], button[1] + TAB_3D[1])

        def flattened():
            pie = middle_pie(screen, chart)
            return pie if pie and pie[3] - pie[1] + 1 < 0.85 * (pie[2] - pie[0] + 1) else None
        if not wait_for(flattened, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "chart_pies.png")
            fail("the tab \"三维\" did not flatten the pies (middle pie %s)"
                 % (middle_pie(screen, chart),), app.end())
        wait_settled(screen, area_box(chart), app)  # the pies drawn whole
        save_screenshot(screen, output_folder, "chart_pies.png")

        # 5: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved


def check_saved(read_program, saved, program):
    """The saved document: one pie chart with the imported table, three-dimensional."""
    lines, output = read_document(read_program, saved, program)
    symbols = [line.split()[1] for line in lines if line.startswith("symbol ")]
    if symbols != [PIE_GUID]:
        fail("the saved document holds %s, not one pie chart" % (symbols,), output)
    attributes = json.loads([line for line in lines if line.startswith("attributes ")][0]
                            .split(" ", 1)[1])
    rows = attributes.get("rows")
    cols = attributes.get("cols")
    data = attributes.get("data")
    if rows != ["string(东)", "string(西)", "string(南)"] or \
            cols != ["string(男)", "string(女)"] or \
            [float(v[v.index("(") + 1:-1]) for v in data or []] != [30, 70, 55, 45, 80, 20]:
        fail("the saved chart does not hold the imported table", output)
    if attributes.get("pieStyle") != "int(1)":
        fail("the saved chart is not three-dimensional", output)


def main():
    program, make_program, read_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "READ_DOCUMENT", "OUTPUT_FOLDER"])
    SHOTS[0] = output_folder
    with document_session(make_program, output_folder) as (folders, document, screen):
        table = os.path.join(folders, "regions.csv")
        with open(table, "w", encoding="utf-8") as out:
            out.write(CSV)
        saved = chart_path(program, document, folders, table, output_folder, screen)
        check_saved(read_program, saved, program)
    print("PASS: a pie chart drawn from the tools column, its table imported from a CSV file, "
          "turned three-dimensional in its panel and saved with both")


if __name__ == "__main__":
    main()
