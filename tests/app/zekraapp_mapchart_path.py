#!/usr/bin/env python3
"""End-to-end path of the map chart on the real program, driven by X input as a user would:

1. ZekraApp started on a document with three rectangles, with a resource library that holds a
   map chart package of the user's; Ctrl+A and Ctrl+G make a group of the three named shapes;
2. the Favourites menu's "收藏为专题地图" opens the favourite dialog and Enter collects the group
   into the package: a ".zmap" file of three outlines appears in it; Ctrl+Z takes the group
   back;
3. Ctrl+N and Enter make an empty page; the map chart's button at the end of the tools column
   and a drag draw a chart on the shipped region map, its provinces coloured by population (the
   most populous in the ramp's last colour);
4. in the chart's panel the second measure's "柱" shows it as small bar charts on the
   provinces (bars in the palette's first colour);
5. a second chart drawn beside the first; in its panel "饼" shows the second measure as small
   pies on the provinces (sectors in the palette's first colour), sized by the provinces'
   values;
6. the region map's preview opens the picker, whose tile "其他文件…" opens the file dialog; the
   typed name of a shapefile in the documents folder, which is no region map, leaves the chart as it was (its
   provinces and pies) and the status bar says why;
6b. the picker's file dialog again: the typed name of a polygon shapefile of four provinces
   with the numeric fields POP and GDP (written by GEO_PROVINCES) opens the field picker, and
   POP gives the second chart the four provinces coloured by population (the most populous in
   the ramp's last colour); "柱" shows POP as small bars in the palette's pale first colour,
   set apart from the pale region fills by a dark outline, and stays sharp with the page
   zoomed to 328 % by the wheel; "色" colours the provinces again;
7. the picker again: its second tile, the collected outline, becomes the second chart's
   region map; turning the first measure off fills the three outlines with the palette's
   colours;
8. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program; the file holds
   the two map charts.
The screen with the bars beside the pies is saved as "map_chart_pies.png", the shapefile's
provinces coloured as "map_chart_gis.png", with their bars as "map_chart_gis_bars.png" and
zoomed as "map_chart_gis_zoomed.png",
the one at the end of step 7 as "map_chart_path.png" into OUTPUT_FOLDER.

Usage: zekraapp_mapchart_path.py PROGRAM MAKE_DOCUMENT READ_DOCUMENT GEO_PROVINCES
OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); READ_DOCUMENT opens a
document and lists its symbols (zekra_read_document); GEO_PROVINCES writes the provinces'
shapefile (zekra_geo_provinces). Runs on the X display named by DISPLAY
(the tests' Xvfb, no window manager). Every wait is bounded; the program is killed if it
outlives them.
"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STATUS_BAR_HEIGHT, STEP_TIMEOUT, TIMEOUT, arguments, colour_box, colour_count as count,
    colour_points, document_session, fail, keys_to, main_takes_mouse, main_window, other_windows,
    picture_changed, read_document, red_box, save_screenshot, shipped_resources_copy, start,
    wait_for, wait_opened, wait_settled, window_box, window_opened)
from zekraapp_map_path import drag_selecting, strip_box, wheel  # noqa: E402
from zekraapp_military_path import empty_page, save_and_quit  # noqa: E402
from zekraapp_tools import STRIP, click_end_creator, strip_area  # noqa: E402

CHART_GUID = "75DE98C4-8A3C-4EF8-9861-9441665981A9"
PACKAGE_GUID = "7A1C55E0-3B6D-4E8F-9A21-65C0DE7F4B10"
DOCUMENT_NAME = "map charts"
FAVORITE_WIDTH = 560
# The Favourites ("收藏") title in the menu bar, from the main window's top left corner, and
# "收藏为专题地图" in its open menu: the eighth entry, entries about 25.5 pixels apart from 23
# pixels under the title.
COLLECT_TITLE = (72 + 6 * 58, 11)
MAP_CHART_ENTRY = (30, 23 + 7 * 25.5)
# The map chart's icon: its darkest province.
ICON_RED = (195, 58, 38)
# The drags of the two charts, from the middle of the main window.
FIRST_DRAG = ((-330, -170), (-20, 80))
SECOND_DRAG = ((20, -170), (330, 80))
# A new chart's colours: the ramp's last colour (the most populous province), the first colour
# of its palette (the bars of the second measure, which no province takes: no value is 0), and
# the region colours of its palette for a map no measure colours.
RAMP_LAST = (208, 69, 44)
BAR = (255, 243, 214)
REGION_FILLS = [(243, 234, 210), (220, 232, 242), (228, 240, 216)]
# The chart panel's page tabs in the property strip are 36 pixels wide and 2 apart, the chosen
# one filled; the map chart's page "地图" is the third. On it, a chosen kind of a measure; the
# next kind lies 20 pixels right, the next measure 18 pixels down.
TAB_BLUE = (32, 128, 208)
MAP_TAB = 2
TAB_STEP = 38
KIND_BLUE = (48, 112, 184)
KIND_STEP = (20, 18)
# The region map picker: tiles of 96 x 72 pixels, 6 apart, 8 pixels inside its window; the
# shipped region map, the collected outline, then "其他文件…".
TILE = (96, 72)
TILE_GAP = 6
TILE_INSET = 8
COLLECTED_TILE = 1
FILE_TILE = 2
# A shapefile's header, typed into the region map's file dialog by its path.
SHAPEFILE_NAME = "roads.shp"
SHAPEFILE_HEADER = bytes.fromhex("0000270a") + bytes(96)
# The polygon shapefile of four provinces, and the field picker that opens for its two numeric
# fields: a window 156 pixels wide whose first field's button lies 38 pixels down, 78 across.
PROVINCES_NAME = "provinces.shp"
FIELD_PICKER_WIDTH = 156
FIRST_FIELD = (78, 38)
# The dark outline around small charts of a pale colour.
OUTLINE = (48, 48, 48)
# Six forward wheel turns zoom the page 1.25 ** 6 times, from 86 % to 328 %; the colours a
# line across a zoomed bar meets where it is drawn sharp: the bar, its outline, the regions.
ZOOM_TURNS = 6
SHARP_COLOURS = [BAR, OUTLINE] + REGION_FILLS + [(242, 221, 228)]


def area_size(area):
    """An area (left, top, right, bottom) as a box (left, top, width, height)."""
    return (area[0], area[1], area[2] - area[0], area[3] - area[1])


def box_of_drag(centre, drag):
    (x0, y0), (x1, y1) = drag
    return (centre[0] + x0 + 3, centre[1] + y0 + 3, centre[0] + x1 - 3, centre[1] + y1 - 3)


def add_package(resources):
    """A map chart package of the user's, listed first in the library."""
    folder = os.path.join(resources, "Packages", PACKAGE_GUID)
    os.makedirs(folder)
    with open(os.path.join(folder, "index.json"), "w", encoding="utf-8") as out:
        json.dump({"name": "我的区域图", "guid": PACKAGE_GUID, "authorId": -1, "icon": "",
                   "type": "PT_MapChart"}, out, ensure_ascii=False)
    index_path = os.path.join(resources, "Packages", "index.json")
    with open(index_path, encoding="utf-8") as data:
        index = json.load(data)
    index.insert(0, {"guid": PACKAGE_GUID, "visible": True})
    with open(index_path, "w", encoding="utf-8") as out:
        json.dump(index, out)


def collected_maps(resources):
    folder = os.path.join(resources, "Packages", PACKAGE_GUID, "svgmap", "custom")
    try:
        return [os.path.join(folder, name) for name in os.listdir(folder)
                if name.endswith(".zmap")]
    except OSError:
        return []


def keys_selecting(screen, app, main, name, modifiers, what):
    """The key name with modifiers on the main window, which changes the selection or what it
    is: waits until the property strip and the layout toolbar show the change. what names the
    keys in the failure."""
    strip = strip_box(main)
    before = screen.grab(strip)
    keys_to(screen, main[0], name, modifiers)
    if picture_changed(screen, strip, before, app) is None:
        fail("the property strip did not follow " + what, app.end())


def collect_group(screen, app, main, resources, output_folder):
    """Steps 1 and 2: the group, its collection through the Favourites menu, and the undo."""
    keys_selecting(screen, app, main, "a", ["Control_L"], "Ctrl+A")
    keys_selecting(screen, app, main, "g", ["Control_L"], "Ctrl+G")
    screen.focus(main[0])
    title = (main[1] + COLLECT_TITLE[0], main[2] + COLLECT_TITLE[1])
    beneath = screen.pixels()
    screen.click(*title)
    menu = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                       beneath)
    if not menu:
        fail("a click on the Favourites title opened no menu", app.end())
    if window_opened(screen, app, menu[0][0], menu[1]) is None:
        fail("the Favourites menu did not settle on the screen", app.end())
    beneath = screen.pixels()
    screen.click(int(title[0] + MAP_CHART_ENTRY[0]), int(title[1] + MAP_CHART_ENTRY[1]))
    favorite = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                                 if w[3] == FAVORITE_WIDTH],
                           STEP_TIMEOUT, beneath)
    if not favorite:
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("\"收藏为专题地图\" opened no favourite dialog", app.end())
    # The window takes keys once it shows its picture.
    favorite = window_opened(screen, app, favorite[0][0], favorite[1])
    if favorite is None:
        fail("the favourite dialog did not settle on the screen", app.end())
    keys_to(screen, favorite[0], "Return")
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("Enter did not close the favourite dialog", app.end())
    maps = wait_for(lambda: collected_maps(resources), STEP_TIMEOUT, app)
    if not maps:
        fail("the map chart package holds no collected outline", app.end())
    with open(maps[0], encoding="utf-8") as data:
        outlines = json.load(data).get("paths", {})
    if len(outlines) != 3:
        fail("the collected outline holds %d shapes, not 3: %s" % (len(outlines), list(outlines)),
             app.end())
    keys_selecting(screen, app, main, "z", ["Control_L"], "Ctrl+Z")


def draw_chart(screen, app, main, centre, drag, output_folder):
    """The map chart's button at the end of the tools column and a drag; gives the chart's
    area once its most populous province shows."""
    click_end_creator(screen, app, main, ICON_RED, 15, "map chart", output_folder,
                      "map_chart_path.png")
    area = box_of_drag(centre, drag)
    # The new chart is selected, and the panel turns to it, once the program took the release.
    drag_selecting(screen, app, main, (centre[0] + drag[0][0], centre[1] + drag[0][1]),
                   (centre[0] + drag[1][0], centre[1] + drag[1][1]))
    if not wait_for(lambda: count(screen, area, RAMP_LAST, 3) > 100, STEP_TIMEOUT, app):
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("the drag drew no map chart on the shipped region map", app.end())
    return area


def chosen_kind(screen, main):
    """The top-left corner of the topmost chosen kind in the panel (the first measure's): a
    filled cell of at least 15 x 13 pixels of its colour."""
    points = colour_points(screen, None, strip_area(main), KIND_BLUE, 2, 1)
    if not points:
        return None
    first = min(y for _x, y in points)
    cell = [(x, y) for x, y in points if y <= first + 15]
    x0 = min(x for x, _y in cell)
    cell = [(x, y) for x, y in cell if x <= x0 + 17]
    return (x0, first) if len(cell) >= 15 * 13 else None


def show_map_page(screen, app, main, output_folder):
    """Shows the map chart's page of the chart's panel, unless it shows already; gives the
    top-left corner of the first measure's chosen kind."""
    corner = chosen_kind(screen, main)
    if corner:
        return corner
    tab = wait_for(lambda: colour_box(screen, None, strip_area(main), TAB_BLUE,
                                      tolerance=4), STEP_TIMEOUT, app)
    if tab is None:
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("the chart's panel shows no page tabs", app.end())
    screen.click(tab[0] + MAP_TAB * TAB_STEP + 18, (tab[1] + tab[3]) // 2)
    corner = wait_for(lambda: chosen_kind(screen, main), STEP_TIMEOUT, app)
    if corner is None:
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("the chart panel's page \"地图\" shows no chosen kind", app.end())
    return corner


def click_kind(screen, corner, measure, kind):
    screen.click(corner[0] + kind * KIND_STEP[0] + 9, corner[1] + measure * KIND_STEP[1] + 8)


def open_picker(screen, app, main, corner, output_folder):
    """The region map's preview, left of the kinds in the panel, opens the picker; gives the
    picker's window once it is drawn."""
    preview = colour_box(screen, None,
                         (corner[0] - 200, main[2] + STRIP[0], corner[0], main[2] + STRIP[1]),
                         REGION_FILLS[0], tolerance=3)
    if preview is None:
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("the chart's panel shows no region map preview", app.end())
    beneath = screen.pixels()
    screen.click((preview[0] + preview[2]) // 2, (preview[1] + preview[3]) // 2)
    picker = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                         beneath)
    if not picker:
        fail("a click on the region map preview opened no picker", app.end())
    # The previews are painted once the window shows.
    picker = window_opened(screen, app, picker[0][0], picker[1])
    if picker is None:
        fail("the region map picker did not settle on the screen", app.end())
    return picker


def click_tile(screen, picker, tile):
    _window, x, y, _width, _height = picker
    screen.click(x + TILE_INSET + tile * (TILE[0] + TILE_GAP) + TILE[0] // 2,
                 y + TILE_INSET + TILE[1] // 2)


def pick_collected_map(screen, app, main, corner, output_folder):
    """Step 7: the picker's second tile is the collected outline."""
    picker = open_picker(screen, app, main, corner, output_folder)
    save_screenshot(screen, output_folder, "map_chart_picker.png")
    click_tile(screen, picker, COLLECTED_TILE)
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("a click on the collected outline's tile did not close the picker", app.end())


def pick_shapefile(screen, app, main, corner, chart, folders, output_folder):
    """Step 6: "其他文件…" in the picker, the typed name of a shapefile in the documents
    folder (folders) and Enter; the chart keeps its picture and the status bar changes to say
    why."""
    shapefile = os.path.join(folders, SHAPEFILE_NAME)
    with open(shapefile, "wb") as out:
        out.write(SHAPEFILE_HEADER)
    bar = (main[1], main[2] + main[4] - STATUS_BAR_HEIGHT, main[3], STATUS_BAR_HEIGHT)
    before = screen.grab(area_size(chart))
    picker = open_picker(screen, app, main, corner, output_folder)
    status = screen.grab(bar)
    # The dialog starts in the documents folder, which holds the shapefile.
    type_into_file_dialog(screen, app, main, picker, SHAPEFILE_NAME, output_folder)
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("Enter did not close the region map's file dialog", app.end())
    if picture_changed(screen, bar, status, app) is None:
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("the status bar did not say why the shapefile was not taken", app.end())
    save_screenshot(screen, output_folder, "map_chart_refused.png")
    if screen.grab(area_size(chart)) != before:
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("the chart changed when a shapefile was chosen as its region map", app.end())


def type_into_file_dialog(screen, app, main, picker, name, output_folder):
    """"其他文件…" in the picker, then the typed name of a file in the documents folder and
    Enter; gives the screen before the Enter, what lay beneath a window the Enter opened."""
    beneath = screen.pixels()
    click_tile(screen, picker, FILE_TILE)
    opened = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                               if w[0].id != picker[0].id],
                         STEP_TIMEOUT, beneath)
    if not opened:
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("\"其他文件…\" opened no file dialog", app.end())
    dialog, beneath = opened
    # The file dialog lists its folder before its name field takes keys.
    if window_opened(screen, app, dialog[0], beneath) is None:
        fail("the region map's file dialog did not settle on the screen", app.end())
    # The name is typed key by key, the dot by its key name.
    screen.focus(dialog[0][0])
    for char in name:
        screen.key("period" if char == "." else char)
    beneath = screen.pixels()
    screen.key("Return")
    return beneath


def pick_provinces(screen, app, main, corner, chart, folders, provinces_program,
                   output_folder):
    """Step 6b: the provinces' shapefile through the picker's file dialog, POP from the field
    picker; then "柱" and "色" on POP."""
    written = subprocess.run([provinces_program, os.path.join(folders, PROVINCES_NAME)],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                             check=False)
    if written.returncode != 0:
        fail("the provinces' shapefile was not written: "
             + written.stderr.decode(errors="replace"), app.end())
    picker = open_picker(screen, app, main, corner, output_folder)
    beneath = type_into_file_dialog(screen, app, main, picker, PROVINCES_NAME, output_folder)
    fields = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                               if w[3] == FIELD_PICKER_WIDTH],
                         STEP_TIMEOUT, beneath)
    if not fields:
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("the provinces' shapefile opened no field picker", app.end())
    fields = window_opened(screen, app, fields[0][0], fields[1])
    if fields is None:
        fail("the field picker did not settle on the screen", app.end())
    save_screenshot(screen, output_folder, "map_chart_fields.png")
    screen.click(fields[1] + FIRST_FIELD[0], fields[2] + FIRST_FIELD[1])
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("a click on the field POP did not close the field picker", app.end())
    # North, the most populous, takes the ramp's last colour over a quarter of the map; the
    # pies of the shipped map's second measure are gone with its table.
    if not wait_for(lambda: count(screen, chart, RAMP_LAST, 3) > 2000
                    and count(screen, chart, BAR, 2) == 0, STEP_TIMEOUT, app):
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("POP did not colour the shapefile's provinces (%d pixels of the ramp's last "
             "colour, %d of the pies')" % (count(screen, chart, RAMP_LAST, 3),
                                           count(screen, chart, BAR, 2)), app.end())
    screen.move(main[1] + main[3] // 2, main[2] + main[4] - 20)
    wait_settled(screen, window_box(main), app)  # no hover left on the charts
    save_screenshot(screen, output_folder, "map_chart_gis.png")

    # POP as bars: pale bars on the pale region fills, each in a dark outline, which adds
    # dark pixels to the map's grey borders (the outline is thinner than a pixel at this zoom,
    # so its pixels are only near its colour).
    dark = count(screen, chart, OUTLINE, 120)
    click_kind(screen, corner, 0, 2)
    if not wait_for(lambda: count(screen, chart, BAR, 2) > 400
                    and count(screen, chart, OUTLINE, 120) > dark + 200, STEP_TIMEOUT, app):
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("\"柱\" did not draw outlined bars on the provinces (%d bar pixels, %d dark "
             "pixels after %d)" % (count(screen, chart, BAR, 2),
                                   count(screen, chart, OUTLINE, 120), dark), app.end())
    screen.move(main[1] + main[3] // 2, main[2] + main[4] - 20)
    wait_settled(screen, window_box(main), app)
    save_screenshot(screen, output_folder, "map_chart_gis_bars.png")
    zoom_onto_bar(screen, app, chart, output_folder)
    click_kind(screen, corner, 0, 0)
    if not wait_for(lambda: count(screen, chart, RAMP_LAST, 3) > 2000
                    and count(screen, chart, BAR, 2) == 0, STEP_TIMEOUT, app):
        fail("\"色\" did not colour the provinces again", app.end())


def zoom_onto_bar(screen, app, chart, output_folder):
    """The wheel zooms the page to 328 % about the north-west province's bar, which is drawn
    at that scale: along the line through its middle, from inside it out to the region, only
    the two edges of its outline blend two colours. Then the wheel zooms back."""
    quarter = (chart[0], chart[1], (chart[0] + chart[2]) // 2, (chart[1] + chart[3]) // 2)
    bar = colour_box(screen, None, quarter, BAR, tolerance=2)
    if bar is None:
        fail("no bar found in the north-west province", app.end())
    point = ((bar[0] + bar[2]) // 2, (bar[1] + bar[3]) // 2)
    box = area_size(chart)
    before = screen.grab(box)
    if not wheel(screen, point, ZOOM_TURNS, box=box):
        fail("the wheel did not zoom the page", app.end())
    save_screenshot(screen, output_folder, "map_chart_gis_zoomed.png")
    data = screen.grab((point[0] - 160, point[1], 160, 1))
    pixels = [(data[i + 2], data[i + 1], data[i]) for i in range(0, len(data) - 3, 4)]
    blended = [p for p in pixels
               if not any(all(abs(a - b) <= 8 for a, b in zip(p, colour))
                          for colour in SHARP_COLOURS)]
    if len(blended) > 4 or sum(1 for p in pixels if max(p) < 90) < 2:
        fail("the zoomed bar's edges are not sharp: %d blended pixels %s along %s"
             % (len(blended), blended[:12], point), app.end())
    if not wheel(screen, point, ZOOM_TURNS, button=5, box=box):
        fail("the wheel did not zoom the page back", app.end())
    if not wait_for(lambda: screen.grab(box) == before, STEP_TIMEOUT, app):
        save_screenshot(screen, output_folder, "map_chart_path.png")
        fail("zoomed back, the chart is not where it was", app.end())


def chart_path(program, document, folders, provinces_program, output_folder, screen):
    """Steps 1 to 8 up to the program's end; gives the saved file."""
    resources = shipped_resources_copy(program, folders, "mapchart")
    add_package(resources)
    app, main = start(program, folders, "mapchart", screen, document, resources=resources)
    with app:
        if not wait_for(lambda: red_box(screen), TIMEOUT, app):
            fail("the document's page did not show its red rectangle", app.end())
        main = main_takes_mouse(screen, app, main_window(screen, app) or main)
        collect_group(screen, app, main, resources, output_folder)

        # 3: a new page and a chart on the shipped region map.
        main, centre, _page = empty_page(screen, app, main)
        first = draw_chart(screen, app, main, centre, FIRST_DRAG, output_folder)

        # 4: the second measure as bars.
        corner = show_map_page(screen, app, main, output_folder)
        if count(screen, first, BAR) > 0:
            fail("the chart shows bars before a measure is shown as bars", app.end())
        click_kind(screen, corner, 1, 2)
        if not wait_for(lambda: count(screen, first, BAR) > 150, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "map_chart_path.png")
            fail("\"柱\" did not draw bars on the provinces (%d bar pixels)"
                 % count(screen, first, BAR), app.end())

        # 5: a second chart, its second measure as pies.
        second = draw_chart(screen, app, main, centre, SECOND_DRAG, output_folder)
        corner = show_map_page(screen, app, main, output_folder)
        click_kind(screen, corner, 1, 3)
        if not wait_for(lambda: count(screen, second, BAR) > 150, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "map_chart_path.png")
            fail("\"饼\" did not draw pies on the provinces (%d sector pixels)"
                 % count(screen, second, BAR), app.end())
        screen.move(main[1] + main[3] // 2, main[2] + main[4] - 20)
        wait_settled(screen, window_box(main), app)  # no hover left on the charts
        save_screenshot(screen, output_folder, "map_chart_pies.png")

        # 6: a shapefile typed into the picker's file dialog is refused.
        pick_shapefile(screen, app, main, corner, second, folders, output_folder)

        # 6b: a polygon shapefile's field gives the second chart its provinces and values.
        pick_provinces(screen, app, main, corner, second, folders, provinces_program,
                       output_folder)

        # 7: the second chart on the collected outline, its first measure off.
        pick_collected_map(screen, app, main, corner, output_folder)
        if not wait_for(lambda: count(screen, second, RAMP_LAST, 3) == 0, STEP_TIMEOUT, app):
            fail("the second chart still shows the shipped region map", app.end())
        click_kind(screen, corner, 0, 0)
        if not wait_for(lambda: all(count(screen, second, fill, 2) > 200
                                    for fill in REGION_FILLS), STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "map_chart_path.png")
            fail("the collected outline's three regions are not filled with the palette "
                 "(%s pixels)" % [count(screen, second, fill, 2) for fill in REGION_FILLS],
                 app.end())
        if count(screen, first, BAR) <= 150:
            fail("the first chart lost its bars", app.end())
        screen.move(main[1] + main[3] // 2, main[2] + main[4] - 20)
        wait_settled(screen, window_box(main), app)  # no hover left on the charts
        save_screenshot(screen, output_folder, "map_chart_path.png")

        # 8: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved


def main():
    program, make_program, read_program, provinces_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "READ_DOCUMENT", "GEO_PROVINCES", "OUTPUT_FOLDER"])
    with document_session(make_program, output_folder) as (folders, document, screen):
        saved = chart_path(program, document, folders, provinces_program, output_folder,
                           screen)
        lines, output = read_document(read_program, saved, program)
        charts = [line for line in lines if line.startswith("symbol " + CHART_GUID)]
        if len(charts) != 2:
            fail("the saved document holds %d map charts, not 2" % len(charts), output)
    print("PASS: a group of named shapes was collected as a region map; a map chart on the "
          "shipped region map showed a measure as bars, and a second one as pies; a typed "
          "shapefile left the second chart as it was; a polygon shapefile's field gave it "
          "provinces coloured by population and outlined bars; it then took the collected "
          "outline from the picker; both were saved")


if __name__ == "__main__":
    main()
