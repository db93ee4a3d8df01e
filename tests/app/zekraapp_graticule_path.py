#!/usr/bin/env python3
"""End-to-end path of the graticule and the kilometre grid's offer on a geographic sheet, on the
real program, driven by X input as a user would:

1. ZekraApp started on a document with three rectangles shows it; Ctrl+N and Enter make an
   empty page;
2. File -> "导入地理数据…" and the typed path of a generated GeoTIFF in WGS 84 (longitude 10 to
   12, latitude 45 to 46) put a new map sheet with the picture (orange with a blue top band) on
   the page, selected; its graticule of 10 degrees crosses none of it;
3. the tab "网格" of the sheet's panel shows its grid page; "双线" of the border choice draws a
   double black line along the sheet's edges;
4. the pointer resting on "+公里" shows a tip saying why a sheet in degrees takes no kilometre
   grid; a click on it adds no grid, the picture stays as it was;
5. 0.25 typed into both interval fields of the graticule draws its meridians and parallels
   across the picture: a row through it crosses the seven meridians 10.25 to 11.75;
6. the scale bar's button in the tools column and a click below the sheet place a scale bar
   there.
The screens of the tip, of the sheet with the fine graticule and of the sheet with border,
graticule and scale bar are saved as "graticule_km_tip.png", "graticule_quarter.png" and
"graticule_sheet.png" into OUTPUT_FOLDER.

Usage: zekraapp_graticule_path.py PROGRAM MAKE_DOCUMENT GEO_FIXTURE OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); GEO_FIXTURE writes the
GeoTIFF (zekra_geo_fixture). Runs on the X display named by DISPLAY (the tests' Xvfb, no window
manager). Every wait is bounded; the program is killed if it outlives them.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zekraapp_geodata_path as geodata  # noqa: E402
from zekraapp_damaged_files import type_path  # noqa: E402
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, area_box, arguments, document_session, fail, keeps_running, keys_to,
    other_windows, save_screenshot, start, steady, wait_for, wait_opened, wait_settled,
    window_opened)
from zekraapp_map_grid_path import ADD_ROW_TOP, ADD_STEP, SWATCH_RED  # noqa: E402
from zekraapp_military_path import empty_page  # noqa: E402
from zekraapp_scalebar_path import (  # noqa: E402
    BELOW_PICTURE, black_box, choose_scale_bar_creator, double_line_border)
from zekraapp_utm_sheet import import_picture, strip_area, top_cluster  # noqa: E402

# The frame of a number field that is not being typed in.
FIELD_FRAME = (160, 160, 160)
# The second row of the chosen grid's style, the interval fields, starts 21 pixels below the
# first, whose line colour swatches stand 29 pixels right of the column's left edge, 16 wide and
# 3 apart (the red one is the third).
ROW_STEP = 21
SWATCH_RED_LEFT = 29 + 2 * 19


def line_pixel(colour):
    """A pixel of a grid line over the picture: neither its orange nor its blue."""
    return all(sum(abs(a - b) for a, b in zip(colour, fill)) > 120
               for fill in (geodata.ORANGE, geodata.BLUE))


def crossings(screen, picture, share):
    """The runs of line pixels along the row at share of the picture's height, 3 pixels in
    from its sides."""
    data = screen.pixels()
    left, top, right, bottom = picture
    y = int(top + (bottom - top) * share)
    runs, inside = 0, False
    for x in range(left + 3, right - 3):
        line = line_pixel(screen.pixel(data, x, y))
        if line and not inside:
            runs += 1
        inside = line
    return runs


def most_crossings(screen, picture):
    # Rows clear of the parallels at quarters of the height.
    return max(crossings(screen, picture, share) for share in (0.4, 0.6, 0.85))


def kilometre_tip(screen, app, main, tab, picture, output_folder):
    """Step 4: the tip of "+公里" and a click that adds nothing."""
    button = (tab[0] + ADD_STEP + 20, tab[1] + ADD_ROW_TOP + 9)
    screen.move(button[0] - 30, button[1] + 40)
    wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app)
    beneath = screen.pixels()
    screen.move(*button)
    tip = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                      beneath)
    if not tip:
        save_screenshot(screen, output_folder, "graticule_km_tip.png")
        fail("the pointer on \"+公里\" of a sheet in degrees showed no tip", app.end())
    window_opened(screen, app, tip[0][0], tip[1])
    save_screenshot(screen, output_folder, "graticule_km_tip.png")
    before = screen.grab(area_box(picture))
    screen.click(*button)
    # Nothing can be observed of a grid that is not added: the picture is looked at again
    # after a second in which a new grid would have been drawn.
    keeps_running(app, 1.0)
    if screen.grab(area_box(picture)) != before:
        save_screenshot(screen, output_folder, "graticule_km_tip.png")
        fail("a click on the unavailable \"+公里\" changed the sheet", app.end())
    screen.move(button[0], button[1] + 60)


def interval_fields(screen, main):
    """The left edges and the middle height of the two interval fields of the chosen grid,
    found along the style's second row; None when they do not show."""
    swatches = geodata.colour_points(screen, None, strip_area(main), SWATCH_RED,
                                     tolerance=4, step=1)
    swatch = top_cluster(swatches, 10)
    if not swatch:
        return None
    column = swatch[0] - SWATCH_RED_LEFT
    y = swatch[1] + ROW_STEP + 9
    data = screen.pixels()
    edges, inside = [], False
    for x in range(column, strip_area(main)[2]):
        frame = sum(abs(a - b) for a, b in zip(screen.pixel(data, x, y), FIELD_FRAME)) <= 30
        if frame and not inside:
            edges.append(x)
        inside = frame
    # The left and right edges of the two fields.
    if len(edges) < 4:
        return None
    return edges[0], edges[2], y


def quarter_degrees(screen, app, main, picture, output_folder):
    """Step 5: 0.25 typed into both interval fields of the graticule."""
    if most_crossings(screen, picture) > 2:
        save_screenshot(screen, output_folder, "graticule_quarter.png")
        fail("the picture is crossed by lines before the interval is typed", app.end())
    fields = steady(lambda: interval_fields(screen, main), app)
    if not fields:
        save_screenshot(screen, output_folder, "graticule_quarter.png")
        fail("the grid page shows no interval fields", app.end())
    first, second, y = fields
    for left in (first, second):
        screen.click(left + 12, y)
        # A click starts typing with the whole value chosen; the typed value replaces it.
        screen.key("a", ["Control_L"])
        type_path(screen, "0.25")
        screen.key("Return")
    # Seven meridians from 10.25 to 11.75 cross the picture's rows.
    shown = wait_for(lambda: most_crossings(screen, picture) >= 7, STEP_TIMEOUT, app)
    wait_settled(screen, area_box(picture), app)
    save_screenshot(screen, output_folder, "graticule_quarter.png")
    if not shown:
        fail("the graticule at 0.25 degrees does not cross the picture with its meridians "
             "(%d crossings)" % most_crossings(screen, picture), app.end())


def scale_bar_below(screen, app, main, page, picture, output_folder):
    """Step 6: the scale bar's button and a click below the sheet."""
    choose_scale_bar_creator(screen, app, main)
    place = (picture[0] + 10, picture[3] + BELOW_PICTURE)
    area = (place[0] - 5, place[1] - 5, min(page[2], place[0] + 400), min(page[3], place[1] + 80))
    before = black_box(screen, area)
    screen.click(*place)
    bar = steady(lambda: black_box(screen, area), app, unlike=before)
    if not bar:
        save_screenshot(screen, output_folder, "graticule_sheet.png")
        fail("a click with the scale bar's creator placed no bar", app.end())
    # The sheet, its labels and the bar below it, held still.
    shot = (max(page[0], picture[0] - 120), max(page[1], picture[1] - 80),
            min(page[2], picture[2] + 140), min(page[3], bar[3] + 40))
    wait_settled(screen, area_box(shot), app)
    save_screenshot(screen, output_folder, "graticule_sheet.png")


def graticule_path(program, document, folders, tiff, output_folder, screen):
    app, main = start(program, folders, "graticule", screen, document)
    with app:
        # 1: Ctrl+N, Enter.
        main, _centre, page = empty_page(screen, app, main)

        # 2: the GeoTIFF in WGS 84 through the File menu.
        picture = import_picture(screen, app, main, page, tiff, output_folder,
                                 "graticule_quarter.png")

        # 3: the grid page and the double-line border.
        double_line_border(screen, app, main, picture, output_folder)
        tab = steady(lambda: top_cluster(geodata.colour_points(
            screen, None, strip_area(main), (32, 128, 208), tolerance=6, step=1), 15), app)
        if not tab:
            fail("the grid page's tab is not shown", app.end())
        # The sheet's tab stands left of the grid page's.
        tab = (tab[0] - 38, tab[1], tab[2] - 38, tab[3])

        # 4: the kilometre grid's tip.
        kilometre_tip(screen, app, main, tab, picture, output_folder)

        # 5: the graticule at a quarter of a degree.
        quarter_degrees(screen, app, main, picture, output_folder)

        # 6: a scale bar below the sheet.
        scale_bar_below(screen, app, main, page, picture, output_folder)
        keys_to(screen, main[0], "q", ["Control_L"])
        # The changed document asks to be saved; the program is ended with the session.
        app.end()


def main():
    program, make_program, fixture, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "GEO_FIXTURE", "OUTPUT_FOLDER"])
    with document_session(make_program, output_folder) as (folders, document, screen):
        geodata.SHOTS[0] = output_folder
        data = os.path.join(folders, "data")
        os.mkdir(data)
        tiff = os.path.join(data, "wgs84.tif")
        geodata.run([fixture, "geotiff", tiff], "the GeoTIFF could not be written")
        graticule_path(program, document, folders, tiff, output_folder, screen)
    print("PASS: on a sheet in degrees \"+公里\" showed its tip and added nothing; the graticule "
          "at 0.25 degrees crossed the picture with its meridians; border and scale bar shown")


if __name__ == "__main__":
    main()
