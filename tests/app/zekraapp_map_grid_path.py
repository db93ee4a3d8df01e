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
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zekraapp_geodata_path as geodata  # noqa: E402
from zekraapp_damaged_files import type_path  # noqa: E402
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, TIMEOUT, Screen, arguments, fail, keys_to, make_document, other_windows,
    save_screenshot, start, wait_for)
from zekraapp_map_path import (  # noqa: E402
    SEA, SHEET_DRAG, choose_map_creator, drag_held, sea_box)
from zekraapp_military_path import empty_page, save_and_quit  # noqa: E402
from zekraapp_new_document_path import rectangle_creator  # noqa: E402

MAP_GUID = "DC86AB76-CCF0-4E64-A6FD-769610B9CACF"
DOCUMENT_NAME = "map grids"
# The filled tab of the panel's page shown, and the tabs' width and spacing: the grid page's
# tab stands right of the sheet's.
TAB_BLUE = (32, 128, 208)
TAB_STEP = 38
# The grid page: the buttons that add a graticule, a kilometre grid and an index grid stand in a
# row 3 pixels below the tabs, 40 by 18 pixels and 2 apart, from the tabs' left edge.
ADD_ROW_TOP = 19
ADD_STEP = 42
# The red swatch of the grid colours.
SWATCH_RED = (208, 32, 32)
# The property strip above the page, from the main window's top.
STRIP = (30, 132)


def strip_area(main):
    return (main[1] + 300, main[2] + STRIP[0], main[1] + main[3] - 250, main[2] + STRIP[1])


def top_cluster(points, height):
    """The box of the points at most height below the topmost of them."""
    if not points:
        return None
    top = min(p[1] for p in points)
    return geodata.box_of([p for p in points if p[1] <= top + height])


def shown_tab(screen, main):
    """The box of the filled tab of the sheet panel's shown page."""
    points = geodata.colour_points(screen, screen.pixels(), strip_area(main), TAB_BLUE,
                                   tolerance=6, step=1)
    box = top_cluster(points, 15)
    return box if box and box[2] - box[0] >= 30 and box[3] - box[1] >= 12 else None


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


def picture_box(screen, page):
    """The GeoTIFF's picture on the page: its orange with the blue band above."""
    sheet = geodata.orange_box(screen, page)
    if not sheet:
        return None
    band = geodata.box_of(geodata.colour_points(screen, screen.pixels(), page, geodata.BLUE))
    return (sheet[0], band[1] if band else sheet[1], sheet[2], sheet[3])


def import_through_menu(screen, app, main, path):
    """File menu, its import entry; the typed path and Enter in the file dialog. The dialog's
    completer may list the file under its name field and take the first Enter, so Enter is
    pressed again while the dialog stays."""
    screen.click(main[1] + geodata.FILE_TITLE[0], main[2] + geodata.FILE_TITLE[1])
    menu = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
    if not menu:
        fail("a click on the File title opened no menu", app.end())
    time.sleep(0.5)  # the menu's window is mapped before it is drawn
    _window, x, y, _width, height = menu[0]
    screen.click(x + geodata.IMPORT_ENTRY[0], y + height + geodata.IMPORT_ENTRY[1])
    chooser = wait_for(lambda: [w for w in other_windows(screen, app, main)
                                if screen.title(w[0]) == geodata.IMPORT_TITLE], STEP_TIMEOUT, app)
    if not chooser:
        fail("the File menu's import entry opened no file dialog", app.end())
    time.sleep(1)  # the file dialog lists its folder before its name field takes keys
    screen.focus(chooser[0][0])
    type_path(screen, path)
    chosen = chooser[0][0].id
    for _attempt in range(3):
        screen.key("Return")
        if wait_for(lambda: chosen not in [w[0].id for w in screen.windows(app.process.pid)],
                    3, app):
            return
    fail("Enter did not close the import file dialog", app.end())


def world_sheet(screen, app, main, centre, page, output_folder):
    """Step 2: the drawn world sheet shows its graticule; Ctrl+Z takes it away."""
    rectangle = rectangle_creator(screen, main)
    if rectangle is None:
        fail("the creator buttons were not found", app.end())
    choose_map_creator(screen, app, main, rectangle)
    start_point = (centre[0] + SHEET_DRAG[0][0], centre[1] + SHEET_DRAG[0][1])
    end_point = (centre[0] + SHEET_DRAG[1][0], centre[1] + SHEET_DRAG[1][1])
    drag_held(screen, start_point, end_point)
    if not wait_for(lambda: sea_box(screen, page), STEP_TIMEOUT, app):
        save_screenshot(screen, output_folder, "map_grid_world.png")
        fail("the drag drew no map sheet", app.end())
    time.sleep(0.5)
    sheet = sea_box(screen, page)
    save_screenshot(screen, output_folder, "map_grid_world.png")
    # Meridians 10 degrees apart: a row through the map area crosses more than 20 of them
    # (a row lying on a parallel is one long run, so two rows are tried).
    crossings = line_crossings(screen, screen.pixels(), sheet, not_sea, (0.37, 0.61))
    if crossings < 20:
        fail("the new world sheet %s shows no graticule (a row crosses %d lines)"
             % (sheet, crossings), app.end())
    keys_to(screen, main[0], "z", ["Control_L"])
    if not wait_for(lambda: not sea_box(screen, page), STEP_TIMEOUT, app):
        fail("Ctrl+Z did not take the drawn sheet away", app.end())


def grid_panel(screen, app, main, picture, output_folder):
    """Step 4: the grid page, a kilometre grid, its red lines, Ctrl+Z and Ctrl+Y."""
    tab = wait_for(lambda: shown_tab(screen, main), STEP_TIMEOUT, app)
    if not tab:
        save_screenshot(screen, output_folder, "map_grid_panel.png")
        fail("the selected sheet shows no panel with page tabs", app.end())
    screen.click(tab[0] + TAB_STEP + 18, (tab[1] + tab[3]) // 2)
    moved = wait_for(lambda: (lambda box: box if box and box[0] >= tab[0] + TAB_STEP - 3
                              else None)(shown_tab(screen, main)), STEP_TIMEOUT, app)
    if not moved:
        save_screenshot(screen, output_folder, "map_grid_panel.png")
        fail("a click on the tab \"网格\" did not show the grid page", app.end())
    time.sleep(0.3)
    if red_count(screen, picture) > 0:
        fail("the picture shows red before any grid is red", app.end())
    screen.click(tab[0] + ADD_STEP + 20, tab[1] + ADD_ROW_TOP + 9)
    time.sleep(1)  # the grid is drawn with the next frame
    swatches = geodata.colour_points(screen, screen.pixels(), strip_area(main), SWATCH_RED,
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
    time.sleep(0.3)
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
        import_through_menu(screen, app, main, tiff)
        if not wait_for(lambda: geodata.orange_box(screen, page), STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "map_grid_panel.png")
            fail("the UTM GeoTIFF's picture did not show on the page", app.end())
        time.sleep(1)
        picture = picture_box(screen, page)

        # 4: the grid page.
        grid_panel(screen, app, main, picture, output_folder)

        # 5: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved


def check_saved(fixture, saved, program):
    """The saved document: one map sheet with a graticule and a red kilometre grid."""
    library = os.path.join(os.path.dirname(os.path.abspath(program)), "Template")
    listing = geodata.run([fixture, "tree", saved, library],
                          "the saved document did not open again")
    lines = [line.split() for line in listing.splitlines()]
    sheets = [line for line in lines if line[:2] == ["symbol", "0"]]
    grids = [line[2:] for line in lines if line[:2] == ["grid", "0"]]
    if [line[2] for line in sheets] != [MAP_GUID]:
        fail("the saved document does not hold the one map sheet", listing.encode())
    if [grid[0] for grid in grids] != ["Graticule", "Kilometer"] or \
            grids[1][1].lower() != "#d02020":
        fail("the sheet does not hold its graticule and the red kilometre grid",
             listing.encode())


def reopened(program, saved, folders, screen, output_folder):
    """The program started on the saved file shows the picture crossed by red lines."""
    app, main = start(program, folders, "reopened", screen, saved)
    with app:
        page = (main[1] + 100, main[2] + 140, main[1] + main[3] - 10, main[2] + main[4] - 40)
        if not wait_for(lambda: geodata.orange_box(screen, page), TIMEOUT, app):
            fail("the saved picture did not show again", app.end())
        time.sleep(1)
        picture = picture_box(screen, page)
        save_screenshot(screen, output_folder, "map_grid_reopened.png")
        if red_count(screen, picture) <= 40:
            fail("the reopened sheet does not show the red kilometre grid", app.end())
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q on the reopened file")


def main():
    program, make_program, fixture, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "GEO_FIXTURE", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    geodata.SHOTS[0] = output_folder
    with tempfile.TemporaryDirectory() as folders:
        data = os.path.join(folders, "data")
        os.mkdir(data)
        tiff = os.path.join(data, "zone33.tif")
        geodata.run([fixture, "utmtiff", tiff], "the UTM GeoTIFF could not be written")
        document = make_document(make_program, folders)
        screen = Screen()
        saved = grid_path(program, document, folders, tiff, output_folder, screen)
        check_saved(fixture, saved, program)
        reopened(program, saved, folders, screen, output_folder)
        screen.close()
    print("PASS: a new world sheet shows its graticule; on a UTM sheet imported from a GeoTIFF "
          "the grid page added a kilometre grid and turned its lines red, undone and redone, "
          "saved and shown again")


if __name__ == "__main__":
    main()
