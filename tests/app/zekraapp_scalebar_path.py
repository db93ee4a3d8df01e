#!/usr/bin/env python3
"""End-to-end path of the map sheet's border and the scale bar on the real program, driven by
X input as a user would:

1. ZekraApp started on a document with three rectangles shows it; Ctrl+N and Enter make an
   empty page;
2. File -> "导入地理数据…" and the typed path of a generated GeoTIFF in WGS 84 / UTM zone 33N put
   a new map sheet with the picture (orange with a blue top band) on the page, selected;
3. the tab "网格" of the sheet's panel shows its grid page; "双线" of the border choice draws a
   double black line along the sheet's edges, left and right of the picture, where none was;
   0.05 typed into both interval fields draws the graticule's meridians and parallels 0.05
   degrees apart; "+公里" adds a kilometre grid, whose lines and labels change the picture;
4. the scale bar's button in the tools column (after the map sheet's) and a click below the
   sheet place a black and white scale bar there, selected and linked to the sheet at once (a
   round distance per segment whose ticks match the sheet); "取自地图" of its panel keeps it so;
   "m" typed into its unit field "单位" converts the distance (the labels change from kilometres
   to metres, 1000 times the number); a click on the picture selects the sheet, and its width
   "宽" typed smaller on the tab "地图" draws the map larger: the linked bar follows (its
   drawing changes);
5. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program; the file holds
   the sheet, whose graticule has the double-line border and the typed interval, its kilometre
   grid, and the scale bar linked to the sheet, with segments that match its scale, in "m";
   the program started on it shows the border and the bar again.
The screens of the border, of the placed bar with its panel, of the sheet drawn larger with
the bar that followed it and of the reopened document are saved as "scalebar_border.png",
"scalebar_bar.png", "scalebar_resized.png" and "scalebar_reopened.png" into OUTPUT_FOLDER.

Usage: zekraapp_scalebar_path.py PROGRAM MAKE_DOCUMENT GEO_FIXTURE OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); GEO_FIXTURE writes the
GeoTIFF and lists a saved document's map sheets, grids and scale bars (zekra_geo_fixture). Runs
on the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded;
the program is killed if it outlives them.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zekraapp_geodata_path as geodata  # noqa: E402
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, area_box, arguments, colour_box, fail, keys_to, picture_changed,
    save_screenshot, start, steady, wait_for, wait_settled)
from zekraapp_map_path import LAND, TOOLS_COLUMN_WIDTH, scroll_to_end_creator  # noqa: E402
from zekraapp_military_path import empty_page, save_and_quit  # noqa: E402
from zekraapp_new_document_path import rectangle_creator  # noqa: E402
from zekraapp_utm_sheet import (  # noqa: E402
    TAB_BLUE, import_picture, reopened_picture, saved_listing, show_grid_page, shown_tab,
    strip_area, top_cluster, utm_session)

BAR_GUID = "0BE43826-A3BA-434C-9562-9F8B6C6551DC"
DOCUMENT_NAME = "scale bar"
# The fill of a chosen cell on the grid page (the chosen grid, the chosen border), and the
# step from the middle of the border choice "无" (22 pixels wide) to the middle of "双线" (30
# pixels wide, 3 pixels to the right).
CHOSEN_FILL = (220, 232, 242)
BORDER_STEP = 29
# The scale bar's panel: the chosen type's picture has a 2-pixel blue frame; the new bar's
# type (4, the black and white bar) is the middle picture of the second row, whose cell starts
# 86 pixels right and 30 down of the panel's corner. "取自地图" is centred 278 pixels right and
# 76 down of it.
TYPE4_CELL = (86, 30)
TAKE_FROM_MAP = (278, 76)
# The unit field "单位", centred 318 pixels right and 34 down of that corner, and the unit typed.
UNIT_FIELD = (318, 34)
TYPED_UNIT = "m"
# The scale bar's place: below the sheet's picture, past the sheet's band and its labels.
BELOW_PICTURE = 70
# The grid page: "+公里" is the second of the buttons that add a grid, 40 by 18 pixels and 2
# apart in a row 3 pixels below the tabs, from the tabs' left edge.
ADD_ROW_TOP = 19
ADD_STEP = 42
# The sheet's page: the width field "宽", the third of the extent's fields, centred 262 pixels
# right and 53 down of the panel's corner, which lies 10 pixels left of and 4 above the tabs.
WIDTH_FIELD = (262, 53)
# The width typed: 12 km, where the sheet showed the picture's 20 km and more.
TYPED_WIDTH = "12000"
# The grid page: the chosen grid's interval fields, centred 215 and 281 pixels right and 34
# down of the panel's corner; the graticule's interval typed into both.
INTERVAL_FIELDS = ((215, 34), (281, 34))
TYPED_INTERVAL = "0.05"


def dark(colour):
    return sum(colour) < 300


def edge_lines(screen, picture, side):
    """How many columns right of the picture (side "right") or rows below it ("bottom"), up to
    40 pixels out beyond the map's own margin around the picture, are dark along nine tenths of
    the picture's height or width: the sheet's border lines. A new sheet shows its picture with
    a margin of a twentieth of the picture's size on every side. (The sheet's left edge lies on
    the page's and its top under the layout toolbar.)"""
    data = screen.pixels()
    left, top, right, bottom = picture
    margin = (right - left if side == "right" else bottom - top) // 20
    found = 0
    for step in range(margin + 2, margin + 42):
        if side == "right":
            line = [(right + step, y) for y in range(top, bottom + 1)]
        else:
            line = [(x, bottom + step) for x in range(left, right + 1)]
        count = sum(1 for x, y in line if dark(screen.pixel(data, x, y)))
        if count >= 0.9 * len(line):
            found += 1
    return found


def border_lines(screen, picture):
    return tuple(edge_lines(screen, picture, side) for side in ("right", "bottom"))


def black_box(screen, area):
    """The box of the near-black pixels inside area, when there are more than a few."""
    points = geodata.colour_points(screen, None, area, (0, 0, 0), tolerance=40,
                                   step=1)
    return geodata.box_of(points) if len(points) > 60 else None


def double_line_border(screen, app, main, picture, output_folder):
    """Step 3: the grid page and the border choice "双线"; gives the box of the tab "地图"."""
    tab = show_grid_page(screen, app, main, output_folder, "scalebar_border.png")
    before = border_lines(screen, picture)
    if any(before):
        save_screenshot(screen, output_folder, "scalebar_border.png")
        fail("the sheet shows border lines %s before a border is chosen" % (before,),
             app.end())

    def chosen_border():
        """The chosen border's cell: the rightmost of the chosen cells, at most 30 pixels
        wide."""
        points = geodata.colour_points(screen, None, strip_area(main), CHOSEN_FILL,
                                       tolerance=3, step=1)
        right = max((p[0] for p in points), default=0)
        return geodata.box_of([p for p in points if p[0] >= right - 28])
    none = chosen_border()
    if not none:
        save_screenshot(screen, output_folder, "scalebar_border.png")
        fail("the grid page shows no chosen border \"无\"", app.end())
    screen.click((none[0] + none[2]) // 2 + BORDER_STEP, (none[1] + none[3]) // 2)
    border = wait_for(lambda: all(count >= 1 for count in border_lines(screen, picture)),
                      STEP_TIMEOUT, app)
    if not border:
        save_screenshot(screen, output_folder, "scalebar_border.png")
        fail("\"双线\" drew no border lines right of and below the picture (%d, %d)"
             % border_lines(screen, picture), app.end())
    shown = wait_for(lambda: (lambda box: box if box and box[0] >= none[0] + 20
                              else None)(chosen_border()), STEP_TIMEOUT, app)
    if not shown:
        fail("the grid page does not show \"双线\" chosen", app.end())
    wait_settled(screen, area_box(strip_area(main)), app)  # the chosen cell drawn whole
    save_screenshot(screen, output_folder, "scalebar_border.png")
    return tab


def type_into(screen, at, text):
    """A click into the number field at, its text cleared from the end, text typed, Enter."""
    screen.click(*at)
    screen.key("End")
    for _digit in range(14):
        screen.key("BackSpace", pause=0.02)
    screen.type_text(text)
    screen.key("Return")


def graticule_interval(screen, app, main, picture, tab, output_folder):
    """Step 3: the graticule's interval typed into both fields of the grid page draws its
    meridians and parallels across the picture."""
    corner = (tab[0] - 10, tab[1] - 4)
    for field in INTERVAL_FIELDS:
        before = screen.grab(area_box(picture))
        type_into(screen, (corner[0] + field[0], corner[1] + field[1]), TYPED_INTERVAL)
        if picture_changed(screen, area_box(picture), before, app) is None:
            save_screenshot(screen, output_folder, "scalebar_border.png")
            fail("the graticule's interval typed on the grid page changed nothing", app.end())
    wait_settled(screen, area_box(picture), app)


def kilometre_grid(screen, app, main, picture, tab, output_folder):
    """Step 3: "+公里" on the grid page draws a kilometre grid over the picture."""
    before = screen.grab(area_box(picture))
    screen.click(tab[0] + ADD_STEP + 20, tab[1] + ADD_ROW_TOP + 9)
    if picture_changed(screen, area_box(picture), before, app) is None or \
            not wait_settled(screen, area_box(strip_area(main)), app):
        save_screenshot(screen, output_folder, "scalebar_border.png")
        fail("\"+公里\" drew no kilometre grid over the picture", app.end())


def choose_scale_bar_creator(screen, app, main):
    """Scrolls the creator buttons to their end and clicks the scale bar's, the cell after the
    map sheet's (beside it in the column's right half, else at the start of the next row), and
    scrolls them back."""
    rectangle = rectangle_creator(screen, main)
    if rectangle is None:
        fail("the creator buttons were not found", app.end())

    def find(column):
        icon = colour_box(screen, None, column, LAND, tolerance=4)
        if icon is None:
            return None
        x, y = (icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2
        return (x + 50, y) if x < main[1] + TOOLS_COLUMN_WIDTH // 2 else (x - 50, y + 50)
    scroll_to_end_creator(screen, app, main, rectangle, find,
                          "the tools column shows no map sheet button", "scale bar")


def place_scale_bar(screen, app, main, page, picture, output_folder):
    """Step 4: the scale bar's button, a click below the sheet, "取自地图" (the bar placed on a
    sheet in metres is linked to it already)."""
    choose_scale_bar_creator(screen, app, main)
    place = (picture[0] + 10, picture[3] + BELOW_PICTURE)
    area = (place[0] - 5, place[1] - 5, min(page[2], place[0] + 400), min(page[3], place[1] + 80))
    if black_box(screen, area):
        fail("the page shows black below the sheet before a scale bar is placed", app.end())
    screen.click(*place)
    bar = steady(lambda: black_box(screen, area), app)
    if not bar:
        save_screenshot(screen, output_folder, "scalebar_bar.png")
        fail("a click with the scale bar's creator placed no bar", app.end())
    cell = steady(lambda: top_cluster(geodata.colour_points(
        screen, None, strip_area(main), TAB_BLUE, tolerance=6, step=1), 40), app)
    if not cell:
        save_screenshot(screen, output_folder, "scalebar_bar.png")
        fail("the selected scale bar shows no panel with its chosen type", app.end())
    corner = (cell[0] - TYPE4_CELL[0], cell[1] - TYPE4_CELL[1])
    bar_area = (bar[0] - 20, bar[1] - 30, bar[2] + 60, bar[3] + 5)
    # The bar's labels are drawn once it holds still.
    if not wait_settled(screen, area_box(bar_area), app):
        fail("the scale bar's labels were not drawn", app.end())
    screen.click(corner[0] + TAKE_FROM_MAP[0], corner[1] + TAKE_FROM_MAP[1])
    wait_settled(screen, area_box(bar_area), app)  # the labels drawn whole
    save_screenshot(screen, output_folder, "scalebar_bar.png")
    return bar_area, corner


def unit_typed(screen, app, corner, bar_area, output_folder):
    """Step 4: "m" typed into the bar's unit field converts its distance: the labels change
    (to metres, with three more digits each)."""
    before = screen.grab(area_box(bar_area))
    type_into(screen, (corner[0] + UNIT_FIELD[0], corner[1] + UNIT_FIELD[1]), TYPED_UNIT)
    if picture_changed(screen, area_box(bar_area), before, app) is None:
        save_screenshot(screen, output_folder, "scalebar_unit.png")
        fail("the unit typed into the scale bar's panel did not change its labels", app.end())
    wait_settled(screen, area_box(bar_area), app)
    save_screenshot(screen, output_folder, "scalebar_unit.png")


def sheet_drawn_larger(screen, app, main, picture, tab, bar_area, output_folder):
    """Step 4: the sheet selected by a click on its picture, its tab "地图", the width typed
    smaller; the linked bar's drawing changes with the map's scale."""
    screen.click((picture[0] + picture[2]) // 2, (picture[1] + picture[3]) // 2)
    if not wait_for(lambda: shown_tab(screen, main), STEP_TIMEOUT, app):
        save_screenshot(screen, output_folder, "scalebar_resized.png")
        fail("a click on the picture did not show the sheet's panel", app.end())
    screen.click(tab[0] + 18, (tab[1] + tab[3]) // 2)
    shown = wait_for(lambda: (lambda box: box if box and abs(box[0] - tab[0]) <= 3
                              else None)(shown_tab(screen, main)), STEP_TIMEOUT, app)
    if not shown or not wait_settled(screen, area_box(strip_area(main)), app):
        save_screenshot(screen, output_folder, "scalebar_resized.png")
        fail("a click on the tab \"地图\" did not show the sheet's page", app.end())
    corner = (shown[0] - 10, shown[1] - 4)
    before = screen.grab(area_box(bar_area))
    type_into(screen, (corner[0] + WIDTH_FIELD[0], corner[1] + WIDTH_FIELD[1]), TYPED_WIDTH)
    if picture_changed(screen, area_box(bar_area), before, app) is None:
        save_screenshot(screen, output_folder, "scalebar_resized.png")
        fail("the scale bar did not follow the sheet drawn larger", app.end())
    wait_settled(screen, area_box(bar_area), app)
    save_screenshot(screen, output_folder, "scalebar_resized.png")


def scalebar_path(program, document, folders, tiff, output_folder, screen):
    """Steps 1 to 5 up to the program's end; gives the saved file."""
    app, main = start(program, folders, "scalebar", screen, document)
    with app:
        # 1: Ctrl+N, Enter.
        main, _centre, page = empty_page(screen, app, main)

        # 2: the UTM GeoTIFF through the File menu.
        picture = import_picture(screen, app, main, page, tiff, output_folder,
                                 "scalebar_border.png")

        # 3: the double-line border and a kilometre grid.
        tab = double_line_border(screen, app, main, picture, output_folder)
        graticule_interval(screen, app, main, picture, tab, output_folder)
        kilometre_grid(screen, app, main, picture, tab, output_folder)

        # 4: the scale bar linked to the sheet, which is then drawn larger.
        bar_area, corner = place_scale_bar(screen, app, main, page, picture, output_folder)
        unit_typed(screen, app, corner, bar_area, output_folder)
        sheet_drawn_larger(screen, app, main, picture, tab, bar_area, output_folder)

        # 5: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved


def check_saved(fixture, saved, program):
    """The saved document: the sheet, its graticule with the double-line border, and the scale
    bar with the sheet's distance per centimetre in the typed unit, metres."""
    listing, lines = saved_listing(fixture, saved, program)
    symbols = [line[2] for line in lines if line[:2] == ["symbol", "0"]]
    maps = [float(line[2]) for line in lines if line[:2] == ["map", "0"]]
    grids = [line[2:] for line in lines if line[:2] == ["grid", "0"]]
    bars = [line[2:] for line in lines if line[:2] == ["scalebar", "0"]]
    if sorted(symbols) != sorted([geodata.MAP_GUID, BAR_GUID]) or len(maps) != 1 or len(bars) != 1:
        fail("the saved document does not hold the sheet and the scale bar", listing.encode())
    if [grid[0] for grid in grids] != ["Graticule", "Kilometer"] or grids[0][2] != "1" or \
            grids[0][3:5] != [TYPED_INTERVAL, TYPED_INTERVAL]:
        fail("the sheet's graticule has no double-line border or not the typed interval, or "
             "there is no kilometre grid", listing.encode())
    kind, distance, unit, labels, segment, linked = bars[0]
    kilometres = maps[0]
    # A round distance per segment in metres, whose segment is as long as the map takes for
    # it, and the link to the sheet read back.
    metres = kilometres * 1000
    if kind != "4" or unit != TYPED_UNIT or labels != "1" or linked != "1" or \
            not kilometres > 0 or not round_distance(float(distance)) or \
            abs(float(segment) * metres - float(distance)) > 1e-6 * float(distance):
        fail("the scale bar does not match the sheet's %g km per centimetre" % kilometres,
             listing.encode())
    return kilometres


def round_distance(distance):
    """Whether distance is 1, 2 or 5 times a power of ten."""
    if not distance > 0:
        return False
    exponent = math.floor(math.log10(distance))
    leading = distance / 10 ** exponent
    return any(abs(leading - step) < 1e-9 for step in (1, 2, 5))


def reopened(program, saved, folders, screen, output_folder):
    """The program started on the saved file shows the border beside the picture and the
    black and white bar below it."""
    app, main = start(program, folders, "reopened", screen, saved)
    with app:
        page, picture = reopened_picture(screen, app, main)
        below = (picture[0] - 20, picture[3] + 40, min(page[2], picture[2] + 200), page[3])
        shown = wait_for(lambda: black_box(screen, below) and all(
            count >= 1 for count in border_lines(screen, picture)), STEP_TIMEOUT, app)
        save_screenshot(screen, output_folder, "scalebar_reopened.png")
        if not shown:
            fail("the reopened document does not show the border and the scale bar "
                 "(border lines %s; bar %s)"
                 % (border_lines(screen, picture), black_box(screen, below)), app.end())
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q on the reopened file")


def main():
    program, make_program, fixture, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "GEO_FIXTURE", "OUTPUT_FOLDER"])
    with utm_session(make_program, fixture, output_folder) as (folders, document, tiff, screen):
        saved = scalebar_path(program, document, folders, tiff, output_folder, screen)
        kilometres = check_saved(fixture, saved, program)
        reopened(program, saved, folders, screen, output_folder)
    print("PASS: on a UTM sheet imported from a GeoTIFF the grid page gave the graticule a "
          "double-line border, a scale bar from the tools column was linked to the sheet's %g km "
          "per centimetre; both were saved and shown again" % kilometres)


if __name__ == "__main__":
    main()
