#!/usr/bin/env python3
"""End-to-end path of the map sheet on the real program, driven by X input as a user would:

1. ZekraApp started on a document with three rectangles shows it; Ctrl+N and Enter make an
   empty page;
2. the map sheet's button at the end of the tools column (scrolled there by the wheel) and a
   drag on the page draw a sheet: its pale blue map area shows inside the dragged rectangle,
   framed by the white band;
3. a double click on the sheet enters it: the page view shows the sheet's stage alone,
   larger, with the drawn sheet's shape; the rectangle's button and a drag put a rectangle on
   the map;
4. the map editor's button in the tools column's fixed group becomes the current tool; two
   forward wheel turns zoom the map about the pointer (the rectangle grows 1.21 times) and a
   drag on the map pans it (the rectangle follows the pointer); the sheet shows as much of the
   world as fits at one scale, so the map is zoomed in before it has room to move;
5. Escape leaves the map editor, a second Escape the sheet: the page shows the sheet where it
   was drawn, the same size;
6. with the sheet selected, Ctrl+P opens the picture dialog, a typed name without suffix and
   Enter open the export options, whose Enter (the document's resolution) writes "<name>.tif":
   GDAL reads a four-band GeoTIFF of the sheet's aspect in WGS 84
   whose pixel size is that of the world fitted to the sheet shrunk by the zoom (1.21) and
   whose corner moved with the pan;
7. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program; the file holds
   the map sheet.
The screens of the drawn sheet, of the entered map and of the export options are saved as
"map_sheet.png", "map_entered.png" and "map_export_options.png" into OUTPUT_FOLDER.

Usage: zekraapp_map_path.py PROGRAM MAKE_DOCUMENT READ_DOCUMENT GEOTIFF_INFO OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); READ_DOCUMENT opens a
document and lists its symbols (zekra_read_document); GEOTIFF_INFO prints a GeoTIFF's size,
bands, geotransform and whether its projection is WGS 84 (zekra_geotiff_info). Runs on the X
display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the
program is killed if it outlives them.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    DRAG_HOLD, INPUT_PAUSE, STEP_TIMEOUT, Screen, area_box, arguments,
    choose_tool, colour_box, fail, keys_to, make_document, near_box, other_windows,
    picture_changed, read_document, save_screenshot, start, steady, wait_for, wait_opened,
    window_box, window_opened)
from zekraapp_military_path import (  # noqa: E402
    MARK_FILL, double_click, empty_page, save_and_quit)
from zekraapp_new_document_path import rectangle_creator  # noqa: E402
from Xlib import X  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

MAP_GUID = "DC86AB76-CCF0-4E64-A6FD-769610B9CACF"
DOCUMENT_NAME = "map sheet"
PICTURE_NAME = "sheet"
# The map area's colour in a new sheet, and the sheet's margin band in stage units.
SEA = (220, 236, 247)
MARGIN = 30
# The tools column: the creator buttons stand below the fixed group in two columns of 50-pixel
# buttons, one per visual sub-category in the library's order, the rectangle creator first and
# the map sheet's last, past the column's height until the wheel scrolls the column. The map
# sheet's icon shows land in this green. The map editor's button is the seventh of the fixed
# group, the first of its fourth row: one row and the group's 1-pixel line above the rectangle
# creator.
TOOLS_COLUMN_WIDTH = 102
LAND = (90, 158, 72)
MAP_EDITOR_BUTTON = (0, -51)
# A button in use shows a light grey square inset by 5 pixels.
IN_USE = (211, 211, 211)
# The sheet's drag, from the middle of the main window.
SHEET_DRAG = ((-220, -150), (220, 130))
# The pan, in screen pixels, and the forward wheel turns: after the zoom the world leaves the
# map room to move this far right and up.
PAN = (60, -20)
WHEEL_TURNS = 2
ZOOM = 1.1 ** WHEEL_TURNS
# A drag's press, each of its moves and each wheel turn reach the view as events of their own,
# each once the program has taken the one before (Screen.taken); the button is held
# RELEASE_HOLD seconds after the last move, as a hand holds it still before it lets go, so the
# drop comes with the pointer at rest.
RELEASE_HOLD = 0.2


def sea_box(screen, area):
    return colour_box(screen, None, area, SEA, tolerance=3)


def fill_box(screen, area):
    return colour_box(screen, None, area, MARK_FILL, tolerance=6)


def size(box):
    return box[2] - box[0] + 1, box[3] - box[1] + 1


def drag_held(screen, start, end, steps=12):
    """A drag whose button is held a moment at the end, so the last move lands before the
    release. Gives once the button is up: the caller waits for what the drag makes."""
    screen.move(*start)
    xtest.fake_input(screen.xdisplay, X.ButtonPress, 1)
    # The view takes the press on its own, then each move as a move of the drag.
    screen.taken(pause=DRAG_HOLD)
    for step in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * step // steps
        y = start[1] + (end[1] - start[1]) * step // steps
        xtest.fake_input(screen.xdisplay, X.MotionNotify, x=x, y=y)
        screen.taken(pause=RELEASE_HOLD if step == steps else INPUT_PAUSE)
    xtest.fake_input(screen.xdisplay, X.ButtonRelease, 1)
    screen.taken()


def wheel(screen, point, turns, button=4, box=None):
    """Wheel turns at point, one at a time: forward with button 4, back with button 5. Then
    waits, at most STEP_TIMEOUT, until the picture in box (left, top, width, height; by default
    the 100-pixel square about point) has changed and holds still, as a scrolled column does
    once it has glided to its place; gives whether it did."""
    box = box or (point[0] - 50, point[1] - 50, 100, 100)
    screen.move(*point)
    before = screen.grab(box)
    for _ in range(turns):
        xtest.fake_input(screen.xdisplay, X.ButtonPress, button)
        xtest.fake_input(screen.xdisplay, X.ButtonRelease, button)
        # Each turn is a step of its own, taken before the next; the picture is waited for
        # below.
        screen.taken()
    return screen.changed_and_still(box, before, STEP_TIMEOUT)


def scroll_to_end_creator(screen, app, main, rectangle, find, missing, what):
    """Scrolls the creator buttons below the rectangle creator (at rectangle) to their end,
    clicks the button found by find(column area) (the centre of a button, or None: then fails
    with the message missing) and scrolls them back, until the rectangle creator is where it
    was. what names the button."""
    column = (main[1], rectangle[1] - 25, main[1] + TOOLS_COLUMN_WIDTH, main[2] + main[4] - 31)
    over = (rectangle[0], rectangle[1] + 100)
    wheel(screen, over, 15, button=5, box=area_box(column))
    # The column glides to its end: the button is clicked where it stays.
    button = steady(lambda: find(column), app)
    if button is None:
        fail(missing, app.end())
    if not choose_tool(screen, app, main, button):
        fail("a click on the %s button did not choose its creator" % what, app.end())
    wheel(screen, over, 15, button=4, box=area_box(column))
    if not wait_for(lambda: rectangle_creator(screen, main) == rectangle, STEP_TIMEOUT, app):
        fail("the creator buttons did not scroll back to their start", app.end())


def choose_map_creator(screen, app, main, rectangle):
    """Scrolls the creator buttons below the rectangle creator (at rectangle) to their end,
    clicks the map sheet's and scrolls them back."""
    def find(column):
        icon = colour_box(screen, None, column, LAND, tolerance=4)
        return ((icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2) if icon else None
    scroll_to_end_creator(screen, app, main, rectangle, find,
                          "the tools column shows no map sheet button at its end", "map sheet")


def geotiff_info(info_program, path):
    """The lines zekra_geotiff_info prints for path, as a map of their first word to the
    rest."""
    read = subprocess.run([info_program, path], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    if read.returncode != 0:
        fail("GDAL did not read the written GeoTIFF", read.stdout)
    values = {}
    for line in read.stdout.decode("utf-8", "replace").splitlines():
        words = line.split()
        if words:
            values[words[0]] = words[1:]
    return values, read.stdout


def wait_for_file(app, path):
    """Waits until path exists: the program writes the picture under a name of its own beside
    it and gives it its name once it is complete."""
    return wait_for(lambda: os.path.isfile(path), STEP_TIMEOUT, app)


def strip_box(main):
    """The property strip right of the tools column with the layout toolbar below it, which
    both follow the selection, as (left, top, width, height)."""
    return (main[1] + TOOLS_COLUMN_WIDTH, main[2] + 30, main[3] - TOOLS_COLUMN_WIDTH, 140)


def drag_selecting(screen, app, main, start, end, steps=12):
    """drag_held from start to end with a tool that selects what it makes: gives whether the
    property strip and the layout toolbar then followed, the sign that the program took the
    release (the picture a drag leaves holds still before that)."""
    strip = strip_box(main)
    before = screen.grab(strip)
    drag_held(screen, start, end, steps)
    return picture_changed(screen, strip, before, app) is not None


def draw_sheet(screen, app, main, centre, page, drag=SHEET_DRAG):
    """The map sheet's button, then a drag between drag's two offsets from centre: gives the
    dragged points and the drawn sheet's map area once it holds still (None when the drag
    selected nothing)."""
    rectangle = rectangle_creator(screen, main)
    if rectangle is None:
        fail("the creator buttons were not found", app.end())
    choose_map_creator(screen, app, main, rectangle)
    start_point = (centre[0] + drag[0][0], centre[1] + drag[0][1])
    end_point = (centre[0] + drag[1][0], centre[1] + drag[1][1])
    selected = drag_selecting(screen, app, main, start_point, end_point)
    sheet = selected and steady(lambda: sea_box(screen, page), app)
    return start_point, end_point, sheet


def click_selecting(screen, app, main, point, what):
    """A click at point that selects a symbol or takes the selection away: waits until the
    property strip and the layout toolbar show the change. what names the click in the
    failure."""
    strip = strip_box(main)
    before = screen.grab(strip)
    screen.click(*point)
    if picture_changed(screen, strip, before, app) is None:
        fail("the property strip did not follow %s" % what, app.end())


def map_path(program, document, folders, output_folder, info_program, screen):
    """Steps 1 to 7 up to the program's end; gives the saved file."""
    app, main = start(program, folders, "map", screen, document)
    with app:
        # 1: Ctrl+N, Enter.
        main, centre, page = empty_page(screen, app, main)

        # 2: the map sheet's button and a drag.
        start_point, end_point, sheet = draw_sheet(screen, app, main, centre, page)
        if not sheet:
            save_screenshot(screen, output_folder, "map_sheet.png")
            fail("the drag drew no map sheet", app.end())
        save_screenshot(screen, output_folder, "map_sheet.png")
        dragged = (start_point[0], start_point[1], end_point[0], end_point[1])
        width, height = size(sheet)
        # The band is 30 stage units wide, drawn at the page's zoom (below 1 here).
        band = (sheet[0] - dragged[0], sheet[1] - dragged[1], dragged[2] - sheet[2],
                dragged[3] - sheet[3])
        if not all(4 <= side <= MARGIN + 2 for side in band) or \
                max(band) - min(band) > 3:
            fail("the sheet's map area %s does not lie inside the dragged rectangle %s behind "
                 "an even band" % (sheet, dragged), app.end())

        # 3: a double click enters the sheet; a rectangle goes on the map.
        inside = ((sheet[0] + sheet[2]) // 2, (sheet[1] + sheet[3]) // 2)
        double_click(screen, *inside)
        entered = steady(lambda: (lambda box: box if box and size(box)[0] > width + 40
                                  else None)(sea_box(screen, page)), app)
        if not entered:
            fail("the double click did not show the sheet alone (map area %s before, %s now)"
                 % (sheet, sea_box(screen, page)), app.end())
        # The band belongs to the sheet on its page: the entered stage shows its map area
        # up to its edges, the whole dragged rectangle.
        outer = size(dragged)
        if abs(size(entered)[0] * outer[1] / (size(entered)[1] * outer[0]) - 1) > 0.03:
            fail("the entered sheet %s does not keep the shape of the drawn one %s"
                 % (entered, dragged), app.end())
        rectangle = rectangle_creator(screen, main)
        if rectangle is None or not choose_tool(screen, app, main, rectangle):
            fail("a click on the rectangle creator did not choose it", app.end())
        mx, my = (entered[0] + entered[2]) // 2, (entered[1] + entered[3]) // 2
        selected = drag_selecting(screen, app, main, (mx - 60, my - 40), (mx + 20, my + 10))
        drawn = selected and wait_for(lambda: fill_box(screen, entered), STEP_TIMEOUT, app)
        if not drawn:
            fail("the rectangle's drag drew nothing on the map", app.end())
        # A click on the empty map takes the selection away.
        click_selecting(screen, app, main, (entered[0] + 20, entered[3] - 20),
                        "a click on the empty map")
        drawn = steady(lambda: fill_box(screen, entered), app)
        save_screenshot(screen, output_folder, "map_entered.png")

        # 4: the map editor's button; the wheel zooms, a drag pans.
        button = (rectangle[0] + MAP_EDITOR_BUTTON[0], rectangle[1] + MAP_EDITOR_BUTTON[1])
        screen.click(*button)
        # The highlight's corner, beside the 32-pixel icon.
        if not wait_for(lambda: screen.pixel(screen.pixels(), button[0] - 17,
                                             button[1] - 17) == IN_USE, STEP_TIMEOUT, app):
            fail("the map editor's button is not shown in use after its click", app.end())
        wheel(screen, (drawn[0], drawn[1]), WHEEL_TURNS, box=area_box(entered))

        def zoomed_about_corner(zoomed):
            grown = (size(zoomed)[0] / size(drawn)[0], size(zoomed)[1] / size(drawn)[1]) \
                if zoomed else (0, 0)
            return all(abs(g - ZOOM) < 0.05 for g in grown) and \
                near_box(zoomed[:2], drawn[:2], 2)
        zoomed = steady(lambda: (lambda box: box if zoomed_about_corner(box) else None)(
            fill_box(screen, entered)), app) or fill_box(screen, entered)
        if not zoomed_about_corner(zoomed):
            fail("two wheel turns at the rectangle's corner %s did not zoom it %.2f times about "
                 "that corner (%s, now %s)" % (drawn[:2], ZOOM, drawn, zoomed), app.end())
        grab = (mx + 40, my + 40)
        drag_held(screen, grab, (grab[0] + PAN[0], grab[1] + PAN[1]))
        expected = (zoomed[0] + PAN[0], zoomed[1] + PAN[1], zoomed[2] + PAN[0],
                    zoomed[3] + PAN[1])
        # The map follows the pointer while it moves: the rectangle is measured once it is
        # where the pan takes it and stays there.
        panned = steady(lambda: (lambda box: box if near_box(box, expected, 2) else None)(
            fill_box(screen, entered)), app) or fill_box(screen, entered)
        if not near_box(panned, expected, 2):
            fail("the pan did not move the map's rectangle %s by %s (now %s)"
                 % (zoomed, PAN, panned), app.end())

        # 5: Escape twice.
        keys_to(screen, main[0], "Escape")
        keys_to(screen, main[0], "Escape")
        back = wait_for(lambda: (lambda box: box if near_box(box, sheet, 2) else None)(
            sea_box(screen, page)), STEP_TIMEOUT, app)
        if not back:
            fail("after Escape twice the sheet %s does not show where it was drawn (%s)"
                 % (sheet, sea_box(screen, page)), app.end())

        # 6: the sheet selected, Ctrl+P, a typed name, Enter.
        click_selecting(screen, app, main, (sheet[0] + 10, sheet[3] - 10),
                        "a click on the sheet")
        beneath = screen.pixels()
        keys_to(screen, main[0], "p", ["Control_L"])
        opened = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                             beneath)
        if not opened:
            fail("Ctrl+P opened no picture dialog", app.end())
        dialog, beneath = opened
        # The file dialog lists its folder before its name field takes keys.
        if window_opened(screen, app, dialog[0], beneath) is None:
            fail("the picture dialog did not settle on the screen", app.end())
        screen.focus(dialog[0][0])
        screen.type_text(PICTURE_NAME)
        beneath = screen.pixels()
        screen.key("Return")
        opened = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                                   if w[0].id != dialog[0][0].id],
                             STEP_TIMEOUT, beneath)
        if not opened:
            fail("Enter in the picture dialog opened no export options", app.end())
        options, beneath = opened
        if window_opened(screen, app, options[0], beneath) is None:
            fail("the export options did not settle on the screen", app.end())
        save_screenshot(screen, output_folder, "map_export_options.png", window_box(options[0]))
        keys_to(screen, options[0][0], "Return")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Enter did not close the export options", app.end())
        picture = os.path.join(folders, PICTURE_NAME + ".tif")
        if not wait_for_file(app, picture):
            fail("no \"%s.tif\" was written (%s)" % (PICTURE_NAME, sorted(os.listdir(folders))),
                 app.end())
        check_geotiff(app, info_program, picture, sheet)

        # 7: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved


def check_geotiff(app, info_program, picture, sheet):
    """The GeoTIFF of the sheet whose map area showed as the screen box sheet: four bands, the
    sheet's aspect, WGS 84, north up, its pixels those of the world fitted to the sheet shrunk
    ZOOM times and its corner away from the world's."""
    info, output = geotiff_info(info_program, picture)
    try:
        width, height = (int(v) for v in info["size"])
        bands = int(info["bands"][0])
        transform = [float(v) for v in info["geotransform"]]
        wgs84 = info["wgs84"][0] == "yes"
    except (KeyError, IndexError, ValueError):
        fail("the GeoTIFF's description is incomplete", output + app.end())
    content = (width - 2 * MARGIN, height - 2 * MARGIN)
    shown = size(sheet)
    if bands != 4 or not wgs84 or content[0] <= 0 or content[1] <= 0 or \
            abs(content[0] / content[1] - shown[0] / shown[1]) > 0.05 * shown[0] / shown[1]:
        fail("the GeoTIFF is not a four-band picture of the sheet %s in WGS 84" % (shown,),
             output + app.end())
    # As much of the world as fits the map area at one scale, north up, about its centre.
    if content[0] * 180 > content[1] * 360:
        world = (360, 360 * content[1] / content[0])
    else:
        world = (180 * content[0] / content[1], 180)
    pixel = world[0] / content[0]
    corner = (-world[0] / 2 - MARGIN * pixel, world[1] / 2 + MARGIN * pixel)
    # The sheet's size in stage units need not be whole: the picture's whole pixels differ
    # from it by less than one.
    rounding = pixel / ZOOM * 1.5 / min(content)
    if transform[2] != 0 or transform[4] != 0 or \
            abs(transform[1] - pixel / ZOOM) > rounding or \
            abs(transform[5] + pixel / ZOOM) > rounding:
        fail("the GeoTIFF's pixels are not the world's shrunk %.2f times (%s, world pixel %g)"
             % (ZOOM, transform, pixel), output + app.end())
    if abs(transform[0] - corner[0]) < 2 * pixel or abs(transform[3] - corner[1]) < 2 * pixel:
        fail("the GeoTIFF's corner (%g, %g) did not move away from the world's (%g, %g) with "
             "the pan" % (transform[0], transform[3], corner[0], corner[1]),
             output + app.end())


def main():
    program, make_program, read_program, info_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "READ_DOCUMENT", "GEOTIFF_INFO", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        saved = map_path(program, document, folders, output_folder, info_program, screen)
        lines, output = read_document(read_program, saved, program)
        symbols = [line.split()[1] for line in lines if line.startswith("symbol ")]
        if symbols != [MAP_GUID]:
            fail("the saved document holds %s, not the map sheet" % (symbols,), output)
        screen.close()
    print("PASS: a map sheet drawn from the tools column, entered, panned and zoomed with the "
          "map editor, left with Escape, written as a GeoTIFF in WGS 84 and saved")


if __name__ == "__main__":
    main()
