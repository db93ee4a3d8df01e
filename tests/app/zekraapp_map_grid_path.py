#!/usr/bin/env python3
"""End-to-end path of the map sheet's grids on the real program, driven by X input as a user
would:

1. ZekraApp started on a document with three rectangles shows it; Ctrl+N and Enter make an
   empty page;
2. the map sheet's button in the tools column and a drag draw a world sheet: its pale blue map
   area is crossed by the dark lines of its graticule (rows through it cross many lines); Ctrl+Z
   takes the sheet away;
3. File -> "导入地理数据…" and the typed path of a generated GeoTIFF in WGS 84 / UTM zone 33N put
   a new map sheet with the picture (orange with a blue top band) on the page, selected;
4. the tab "网格" of the sheet's panel shows its grid page; "+公里" adds a kilometre grid, whose
   lines cross the picture in black, and the red swatch of the line colours turns them red;
   Ctrl+Z takes the red back, Ctrl+Y brings it again;
5. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program; the file lists the
   sheet's graticule and its kilometre grid with the red line colour, and the program started
   on it shows the picture crossed by red lines again.
The screens of the world sheet, of the grid page with the red kilometre grid and of the
reopened document are saved as "map_grid_world.png", "map_grid_panel.png" and
"map_grid_reopened.png" into OUTPUT_FOLDER.

Usage: zekraapp_map_grid_path.py PROGRAM MAKE_DOCUMENT GEO_FIXTURE OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); GEO_FIXTURE writes the
GeoTIFF and lists a saved document's map sheets and their grids (zekra_geo_fixture). Runs on
the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the
program is killed if it outlives them.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zekraapp_geodata_path as geodata  # noqa: E402
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, area_box, arguments, fail, keys_to, picture_changed, save_screenshot, start,
    steady, wait_for, wait_settled)
from zekraapp_map_path import (  # noqa: E402
    SEA, draw_sheet, sea_box)
from zekraapp_military_path import empty_page, save_and_quit  # noqa: E402
from zekraapp_utm_sheet import (  # noqa: E402
    import_picture, reopened_picture, saved_listing, show_grid_page, strip_area, top_cluster,
    utm_session)

DOCUMENT_NAME = "map grids"
# The grid page: the buttons that add a graticule, a kilometre grid and an index grid stand in a
# row 3 pixels below the tabs, 40 by 18 pixels and 2 apart, from the tabs' left edge.
ADD_ROW_TOP = 19
ADD_STEP = 42
# The red swatch of the grid colours.
SWATCH_RED = (208, 32, 32)


def line_crossings(screen, data, box, is_line, rows):
    """The most runs of line pixels along the given rows (shares of box's height) between
    box's left and right edges, 3 pixels in."""
    left, top, right, bottom = box
    most = 0
    for share in rows:
        y = int(top + (bottom - top) * share)
        runs, inside = 0, False
        for x in range(left + 3, right - 3):
            line = is_line(screen.pixel(data, x, y))
            if line and not inside:
                runs += 1
            inside = line
        most = max(most, runs)
    return most


def not_sea(colour):
    return sum(abs(a - b) for a, b in zip(colour, SEA)) > 60


def reddish(colour):
    """Red lines over the orange picture, also blended with it along their edges."""
    r, g, _b = colour
    return r > 150 and r - g > 120


def red_count(screen, box):
    data = screen.pixels()
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom, 2) for x in range(left, right)
               if reddish(screen.pixel(data, x, y)))


def world_sheet(screen, app, main, centre, page, output_folder):
    """Step 2: the drawn world sheet shows its graticule; Ctrl+Z takes it away."""
    _, _, sheet = draw_sheet(screen, app, main, centre, page)
    if not sheet:
        save_screenshot(screen, output_folder, "map_grid_world.png")
        fail("the drag drew no map sheet", app.end())
    # Meridians 10 degrees apart: a row through the map area crosses more than 20 of them
    # (a row lying on a parallel is one long run, so two rows are tried).
    wait_for(lambda: line_crossings(screen, screen.pixels(), sheet, not_sea,
                                    (0.37, 0.61)) >= 20, STEP_TIMEOUT, app)
    save_screenshot(screen, output_folder, "map_grid_world.png")
    crossings = line_crossings(screen, screen.pixels(), sheet, not_sea, (0.37, 0.61))
    if crossings < 20:
        fail("the new world sheet %s shows no graticule (a row crosses %d lines)"
             % (sheet, crossings), app.end())
    keys_to(screen, main[0], "z", ["Control_L"])
    if not wait_for(lambda: not sea_box(screen, page), STEP_TIMEOUT, app):
        fail("Ctrl+Z did not take the drawn sheet away", app.end())


def grid_panel(screen, app, main, picture, output_folder):
    """Step 4: the grid page, a kilometre grid, its red lines, Ctrl+Z and Ctrl+Y."""
    tab = show_grid_page(screen, app, main, output_folder, "map_grid_panel.png")
    if red_count(screen, picture) > 0:
        fail("the picture shows red before any grid is red", app.end())
    before = screen.grab(area_box(picture))
    screen.click(tab[0] + ADD_STEP + 20, tab[1] + ADD_ROW_TOP + 9)
    # The kilometre grid's lines cross the picture, and the grid page shows the new grid
    # chosen, with its swatches.
    if picture_changed(screen, area_box(picture), before, app) is None or \
            not wait_settled(screen, area_box(strip_area(main)), app):
        save_screenshot(screen, output_folder, "map_grid_panel.png")
        fail("\"+公里\" drew no kilometre grid over the picture", app.end())
    swatches = geodata.colour_points(screen, None, strip_area(main), SWATCH_RED,
                                     tolerance=4, step=1)
    line_swatch = top_cluster(swatches, 10)
    if not line_swatch:
        save_screenshot(screen, output_folder, "map_grid_panel.png")
        fail("the grid page shows no red line colour swatch", app.end())
    screen.click((line_swatch[0] + line_swatch[2]) // 2, (line_swatch[1] + line_swatch[3]) // 2)
    # The kilometre lines: the extent's edges and its middle, 10 km apart.
    if not wait_for(lambda: red_count(screen, picture) > 40, STEP_TIMEOUT, app):
        save_screenshot(screen, output_folder, "map_grid_panel.png")
        fail("the red swatch did not turn the kilometre grid's lines red (%d red pixels)"
             % red_count(screen, picture), app.end())
    wait_settled(screen, area_box(strip_area(main)), app)  # the swatch shown chosen
    save_screenshot(screen, output_folder, "map_grid_panel.png")
    keys_to(screen, main[0], "z", ["Control_L"])
    if not wait_for(lambda: red_count(screen, picture) == 0, STEP_TIMEOUT, app):
        fail("Ctrl+Z did not take the red of the kilometre grid back", app.end())
    keys_to(screen, main[0], "y", ["Control_L"])
    if not wait_for(lambda: red_count(screen, picture) > 40, STEP_TIMEOUT, app):
        fail("Ctrl+Y did not bring the red of the kilometre grid back", app.end())


def grid_path(program, document, folders, tiff, output_folder, screen):
    """Steps 1 to 5 up to the program's end; gives the saved file."""
    app, main = start(program, folders, "grids", screen, document)
    with app:
        # 1: Ctrl+N, Enter.
        main, centre, page = empty_page(screen, app, main)

        # 2: a world sheet from the tools column.
        world_sheet(screen, app, main, centre, page, output_folder)

        # 3: the UTM GeoTIFF through the File menu.
        picture = import_picture(screen, app, main, page, tiff, output_folder,
                                 "map_grid_panel.png")

        # 4: the grid page.
        grid_panel(screen, app, main, picture, output_folder)

        # 5: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved


def check_saved(fixture, saved, program):
    """The saved document: one map sheet with a graticule and a red kilometre grid."""
    listing, lines = saved_listing(fixture, saved, program)
    sheets = [line for line in lines if line[:2] == ["symbol", "0"]]
    grids = [line[2:] for line in lines if line[:2] == ["grid", "0"]]
    if [line[2] for line in sheets] != [geodata.MAP_GUID]:
        fail("the saved document does not hold the one map sheet", listing.encode())
    if [grid[0] for grid in grids] != ["Graticule", "Kilometer"] or \
            grids[1][1].lower() != "#d02020":
        fail("the sheet does not hold its graticule and the red kilometre grid",
             listing.encode())


def reopened(program, saved, folders, screen, output_folder):
    """The program started on the saved file shows the picture crossed by red lines."""
    app, main = start(program, folders, "reopened", screen, saved)
    with app:
        _page, picture = reopened_picture(screen, app, main)
        wait_for(lambda: red_count(screen, picture) > 40, STEP_TIMEOUT, app)
        save_screenshot(screen, output_folder, "map_grid_reopened.png")
        if red_count(screen, picture) <= 40:
            fail("the reopened sheet does not show the red kilometre grid", app.end())
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q on the reopened file")


def main():
    program, make_program, fixture, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "GEO_FIXTURE", "OUTPUT_FOLDER"])
    with utm_session(make_program, fixture, output_folder) as (folders, document, tiff, screen):
        saved = grid_path(program, document, folders, tiff, output_folder, screen)
        check_saved(fixture, saved, program)
        reopened(program, saved, folders, screen, output_folder)
    print("PASS: a new world sheet shows its graticule; on a UTM sheet imported from a GeoTIFF "
          "the grid page added a kilometre grid and turned its lines red, undone and redone, "
          "saved and shown again")


if __name__ == "__main__":
    main()
