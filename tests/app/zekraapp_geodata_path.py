#!/usr/bin/env python3
"""End-to-end path of importing geodata on the real program, driven by X input as a user would:

1. ZekraApp started on a document with three rectangles shows it; Ctrl+N and Enter make an
   empty page;
2. File -> "导入地理数据…" opens the file dialog titled "导入地理数据"; the typed path of a generated GeoTIFF (orange with a blue top
   band, in WGS 84) and Enter put a new map sheet with the picture on the page;
3. the same with a TIFF without georeference adds nothing and shows a message naming the file
   and why (it has no coordinate system), which Enter closes;
4. a double click enters the sheet; the import of a generated shapefile (two polygons, fields
   "kind" and "name") opens the vector import dialog, where the label field's list is set to
   "name" (a click on its arrow, then on its third entry) and OK adds the polygons over the picture:
   the middle of the picture is no longer orange;
5. Ctrl+Z takes the polygons away, Ctrl+Y brings them back;
6. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program; the file holds
   the sheet with the picture and the layer's group of two shapes and two labels, and the
   program started on it shows the picture with the polygons again.
The screens of the new sheet, of the refusal's message and of the sheet with the shapes are
saved as "geodata_sheet.png", "geodata_refused.png" and "geodata_shapes.png" into
OUTPUT_FOLDER.

Usage: zekraapp_geodata_path.py PROGRAM MAKE_DOCUMENT GEO_FIXTURE OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); GEO_FIXTURE writes the
geodata files and lists a saved document's map sheets (zekra_geo_fixture). Runs on the X
display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the
program is killed if it outlives them.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, TIMEOUT, area_box, arguments, colour_points, fail, keys_to, make_document,
    offscreen_environment, other_windows, save_screenshot, start, steady, wait_for, wait_opened,
    wait_settled, window_opened)
from zekraapp_damaged_files import dismiss, type_path, wait_message  # noqa: E402
from zekraapp_military_path import double_click, empty_page, save_and_quit  # noqa: E402

MAP_GUID = "DC86AB76-CCF0-4E64-A6FD-769610B9CACF"
IMAGE_GUID = "4506ffff-c4aa-4859-944d-33c3dcecce1c"
TEXT_GUID = "E177B410-8950-48FC-9A32-C8E0DCA9D385"
DOCUMENT_NAME = "geodata"
# The GeoTIFF's colours: orange, with a blue band along its top fifth.
ORANGE = (240, 140, 20)
BLUE = (30, 60, 200)
# The "文件" title in the title bar, from the main window's top left corner.
FILE_TITLE = (72, 11)
IMPORT_TITLE = "导入地理数据"
# The import entry in the open File menu, from the menu's bottom left corner: above the quit,
# mobile link and close entries (about 25.5 pixels each) and a separator (about 10).
IMPORT_ENTRY = (40, -101)
# The vector import dialog: the arrows of its two field lists, and its OK button. An arrow is
# painted after the dialog's first frames; then it shows ARROW_FILL pixels or more in exactly
# its colour (anti-aliased text shows none). A list's border takes the OK button's accent
# colour while the pointer is over the list or it has the focus; the list reaches 140 pixels
# left of its arrow's right end and 12 above and below it.
ARROW = (96, 96, 96)
ARROW_FILL = 10
OK_RED = (167, 0, 0)
LIST_REACH = (140, 12)
# The folder for screenshots, also of a failed step.
SHOTS = ["."]
# Seconds in which the import of the TIFF without georeference, once its message is closed, must
# add nothing to the page: nothing shows when an import adds nothing.
NOTHING_ADDED = 1
# The start of the refusal's message (also printed), before the reason's end.
REFUSED = "地理数据未能导入：%s（影像没有坐标系"


def box_of(points):
    if not points:
        return None
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


def orange_box(screen, area):
    """The box of the picture's orange on the screen inside area, when it is more than a speck."""
    points = colour_points(screen, None, area, ORANGE)
    return box_of(points) if len(points) > 50 else None


def middle_share(screen, box, colour):
    """Share of the pixels of colour in the middle third of box (on each axis)."""
    left, top, right, bottom = box
    w, h = right - left, bottom - top
    middle = (left + w // 3, top + h // 3, right - w // 3, bottom - h // 3)
    total = len(range(middle[1], middle[3], 3)) * len(range(middle[0], middle[2], 3))
    return len(colour_points(screen, None, middle, colour)) / max(1, total)


def run(command, what):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          env=offscreen_environment())
    if done.returncode != 0:
        fail(what, done.stdout)
    return done.stdout.decode("utf-8", "replace")


def import_through_menu(screen, app, main, path):
    """File menu, a click on its import entry; the typed path and Enter in the file dialog the
    entry opened."""
    beneath = screen.pixels()
    screen.click(main[1] + FILE_TITLE[0], main[2] + FILE_TITLE[1])
    opened = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                         beneath)
    if not opened:
        fail("a click on the File title opened no menu", app.end())
    menu = window_opened(screen, app, opened[0][0], opened[1])
    if menu is None:
        fail("the File menu did not settle on the screen", app.end())
    _window, x, y, _width, height = menu
    beneath = screen.pixels()
    screen.click(x + IMPORT_ENTRY[0], y + height + IMPORT_ENTRY[1])
    opened = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                               if screen.title(w[0]) == IMPORT_TITLE],
                         STEP_TIMEOUT, beneath)
    if not opened:
        save_screenshot(screen, SHOTS[0], "geodata_import_failed.png")
        fail("the File menu's import entry opened no file dialog titled \"%s\" (windows: %s)"
             % (IMPORT_TITLE, [screen.title(w[0]) for w in other_windows(screen, app, main)]),
             app.end())
    chooser, beneath = opened
    # The file dialog lists its folder before its name field takes keys.
    if window_opened(screen, app, chooser[0], beneath) is None:
        fail("the import file dialog did not settle on the screen", app.end())
    screen.focus(chooser[0][0])
    type_path(screen, path)
    beneath = screen.pixels()
    screen.key("Return")
    chosen = chooser[0][0].id
    if not wait_for(lambda: chosen not in [w[0].id for w in screen.windows(app.process.pid)],
                    STEP_TIMEOUT, app):
        fail("Enter did not close the import file dialog", app.end())
    return beneath


_last_drawing = {}


def settled_drawing(screen, area):
    """True once area shows more than two colours and the same pixels as at the last call."""
    data = screen.pixels()
    x0, y0, x1, y1 = area
    sample = tuple(screen.pixel(data, x, y) for y in range(max(y0, 0), min(y1, screen.height), 2)
                   for x in range(max(x0, 0), min(x1, screen.width), 2))
    previous = _last_drawing.get(area)
    _last_drawing[area] = sample
    return len(set(sample)) > 2 and sample == previous


def choose_label_field(screen, app, main, before):
    """In the vector import dialog, opened by the step before which the screen was before (as
    import_through_menu gives it): the lower field list's arrow and its third entry ("none",
    "kind", "name"); then OK. Gives once the dialog has closed."""
    opened = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                         before)
    if not opened:
        fail("the shapefile opened no vector import dialog", app.end())
    # The dialog fades in; its lists' arrows are painted after its first frames.
    drawn = window_opened(screen, app, opened[0][0], opened[1])
    if drawn is None:
        fail("the vector import dialog did not settle on the screen", app.end())
    window, x, y, width, height = drawn
    area = (x, y, x + width, y + height)
    painted = wait_for(lambda: (lambda exact: exact if len(exact) >= 2 * ARROW_FILL else None)(
        colour_points(screen, None, area, ARROW, tolerance=0, step=1)), STEP_TIMEOUT, app)
    arrows = painted and colour_points(screen, None, area, ARROW, tolerance=4, step=1)
    if not arrows:
        save_screenshot(screen, SHOTS[0], "geodata_import_failed.png")
        fail("the vector import dialog shows no field lists", app.end())
    # The label field's list, about the lower of the two painted arrows.
    bottom = max(p[1] for p in painted)
    triangle = box_of([p for p in painted if p[1] >= bottom - 6])
    label_list = (triangle[2] - LIST_REACH[0], triangle[1] - LIST_REACH[1], triangle[2] + 10,
                  triangle[3] + LIST_REACH[1])
    lowest = max(p[1] for p in arrows)
    label_arrow = box_of([p for p in arrows if p[1] >= lowest - 6])
    arrow_point = ((label_arrow[0] + label_arrow[2]) // 2, (label_arrow[1] + label_arrow[3]) // 2)

    def open_lists():
        return [w for w in other_windows(screen, app, main) if w[0].id != window.id]

    # The list's window is mapped before it is drawn and may still move into place: wait until
    # its place stays and its entries show (text on the background gives several colours)
    # unchanged between two grabs, and take the place then.
    def settled_list():
        lists = open_lists()
        if not lists:
            return None
        _list, lx, ly, lw, lh = lists[0]
        return lists[0] if settled_drawing(screen, (lx, ly, lx + lw, ly + lh)) else None

    # The dialog takes the pointer once the list under it shows it hovered: only then does a
    # press on the arrow reach the list.
    screen.move(*arrow_point)
    if not wait_for(lambda: colour_points(screen, None, label_list, OK_RED,
                                          tolerance=20, step=1), STEP_TIMEOUT, app):
        save_screenshot(screen, SHOTS[0], "geodata_import_failed.png")
        fail("the vector import dialog takes no pointer: its label field's list shows no hover",
             app.end())

    screen.click(*arrow_point)
    shown = wait_for(settled_list, STEP_TIMEOUT, app)
    if not shown:
        save_screenshot(screen, SHOTS[0], "geodata_import_failed.png")
        fail("the label field's list was never drawn", app.end())
    _list, lx, ly, _lw, lh = shown
    # Its third entry, "name", in the lowest sixth of the list.
    screen.click(lx + 30, ly + lh * 5 // 6)
    if not wait_for(lambda: len(other_windows(screen, app, main)) == 1, STEP_TIMEOUT, app):
        save_screenshot(screen, SHOTS[0], "geodata_import_failed.png")
        fail("a click on the entry \"name\" did not close the label field's list", app.end())
    # The buttons stand right of the lists; the check mark and the border of a list with the
    # pointer or the focus share the accent colour. The dialog draws again where the list lay
    # over it.
    buttons = (label_list[2], y, x + width, y + height)
    ok = wait_settled(screen, area_box(buttons), app) and wait_for(
        lambda: box_of(colour_points(screen, None, buttons, OK_RED, tolerance=4,
                                     step=2)), STEP_TIMEOUT, app)
    if not ok:
        save_screenshot(screen, SHOTS[0], "geodata_import_failed.png")
        fail("the vector import dialog shows no OK button", app.end())
    screen.click((ok[0] + ok[2]) // 2, (ok[1] + ok[3]) // 2)
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        save_screenshot(screen, SHOTS[0], "geodata_import_failed.png")
        fail("OK did not close the vector import dialog", app.end())


def shapes_shown(screen, box):
    """Whether the polygon over the middle of the picture at box shows: most of the middle is
    no longer orange."""
    return middle_share(screen, box, ORANGE) < 0.5


def geodata_path(program, document, folders, files, output_folder, screen):
    """Steps 1 to 6 up to the program's end; gives the saved file."""
    app, main = start(program, folders, "geodata", screen, document)
    with app:
        # 1: Ctrl+N, Enter.
        main, centre, page = empty_page(screen, app, main)
        if orange_box(screen, page):
            fail("the empty page shows orange before any import", app.end())

        # 2: the GeoTIFF through the File menu.
        import_through_menu(screen, app, main, files["geotiff"])
        shown = steady(lambda: (lambda box: box and (
            box, box_of(colour_points(screen, None, page, BLUE))))(
                orange_box(screen, page)), app)
        if not shown:
            save_screenshot(screen, output_folder, "geodata_sheet.png")
            fail("the GeoTIFF's picture did not show on the page", app.end())
        sheet, band = shown
        if not band or not (band[3] <= sheet[1] + 6 and abs(band[0] - sheet[0]) <= 6):
            fail("the picture %s has no blue band along its top (%s)" % (sheet, band),
                 app.end())
        picture = (sheet[0], band[1], sheet[2], sheet[3])
        ratio = (picture[2] - picture[0]) / max(1, picture[3] - picture[1])
        if abs(ratio - 2) > 0.1:
            fail("the picture %s does not keep the GeoTIFF's aspect 2:1" % (picture,), app.end())
        save_screenshot(screen, output_folder, "geodata_sheet.png")

        # 3: the TIFF without georeference: its message, closed by Enter.
        before = import_through_menu(screen, app, main, files["plaintiff"])
        name = os.path.basename(files["plaintiff"])
        wait_message(screen, app, main, REFUSED % name, "the TIFF without georeference", before)
        save_screenshot(screen, output_folder, "geodata_refused.png")
        dismiss(screen, app, "the TIFF without georeference")
        time.sleep(NOTHING_ADDED)  # no window and no sheet follows the message
        if other_windows(screen, app, main) or orange_box(screen, page) != sheet:
            fail("the TIFF without georeference changed the page", app.end())

        # 4: into the sheet; the shapefile with the label field.
        double_click(screen, (picture[0] + picture[2]) // 2, (picture[1] + picture[3]) // 2)
        entered = steady(lambda: (lambda box: box if box and box[2] - box[0] >
                                  sheet[2] - sheet[0] + 40 else None)(
                                      orange_box(screen, page)), app)
        if not entered:
            fail("the double click did not show the sheet alone", app.end())
        before = import_through_menu(screen, app, main, files["shapefile"])
        choose_label_field(screen, app, main, before)
        if not wait_for(lambda: shapes_shown(screen, entered), STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "geodata_shapes.png")
            fail("the shapefile's polygon did not show over the picture", app.end())
        wait_settled(screen, area_box(page), app)  # the labels with the shapes
        save_screenshot(screen, output_folder, "geodata_shapes.png")

        # 5: Ctrl+Z, Ctrl+Y.
        keys_to(screen, main[0], "z", ["Control_L"])
        if not wait_for(lambda: middle_share(screen, entered, ORANGE) > 0.9, STEP_TIMEOUT, app):
            fail("Ctrl+Z did not take the shapes away", app.end())
        keys_to(screen, main[0], "y", ["Control_L"])
        if not wait_for(lambda: shapes_shown(screen, entered), STEP_TIMEOUT, app):
            fail("Ctrl+Y did not bring the shapes back", app.end())

        # 6: back on the page; Ctrl+S, a typed name, Enter; Ctrl+Q.
        keys_to(screen, main[0], "Escape")
        keys_to(screen, main[0], "Escape")
        if not wait_for(lambda: (lambda box: box and abs(box[0] - sheet[0]) <= 3)(
                orange_box(screen, page)), STEP_TIMEOUT, app):
            fail("Escape did not show the page with the sheet again", app.end())
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved, sheet


def check_saved(fixture, saved, program):
    """The saved document: one map sheet on the main stage holding the picture, the layer's
    group "places" with two shapes and its label group "places 注记" with two labels."""
    library = os.path.join(os.path.dirname(os.path.abspath(program)), "Template")
    listing = run([fixture, "tree", saved, library], "the saved document did not open again")
    lines = [line.split(None, 3) for line in listing.splitlines() if line.startswith("symbol ")]
    top = [line for line in lines if line[1] == "0"]
    inner = [line for line in lines if line[1] == "1"]
    layer = [line for line in lines if line[1] == "2"]
    if [line[2] for line in top] != [MAP_GUID]:
        fail("the saved document does not hold the one map sheet", listing.encode())
    if len(inner) != 3 or [line[2] for line in inner].count(IMAGE_GUID) != 1 or \
            not any(line[3:] == ["places"] for line in inner) or \
            not any(line[3:] == ["places 注记"] for line in inner):
        fail("the sheet does not hold the picture and the groups \"places\" and "
             "\"places 注记\"", listing.encode())
    labels = [line for line in layer if line[2] == TEXT_GUID]
    if len(layer) != 4 or len(labels) != 2 or \
            sorted(line[3] for line in labels) != ["Lake", "Wood"]:
        fail("the groups do not hold two shapes and the labels \"Lake\" and \"Wood\"",
             listing.encode())


def reopened(program, saved, folders, screen, sheet):
    """The program started on the saved file shows the picture with the polygon over it."""
    app, main = start(program, folders, "reopened", screen, saved)
    with app:
        page = (main[1] + 100, main[2] + 140, main[1] + main[3] - 10, main[2] + main[4] - 40)
        shown = wait_for(lambda: orange_box(screen, page), TIMEOUT, app)
        if not shown:
            fail("the saved picture did not show again", app.end())
        # The shapes are drawn over the picture as the document shows.
        if not wait_for(lambda: shapes_shown(screen, orange_box(screen, page)), STEP_TIMEOUT,
                        app):
            fail("the saved shapes did not show again over the picture", app.end())
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q on the reopened file")


def write_geodata(fixture, folders, names):
    """Has the fixture program write a file of each kind into the folder "data" of folders,
    under the names given by kind; gives the files' paths by kind."""
    data = os.path.join(folders, "data")
    os.mkdir(data)
    files = {kind: os.path.join(data, name) for kind, name in names.items()}
    for kind, path in files.items():
        run([fixture, kind, path], "the %s could not be written" % kind)
    return files


def main():
    program, make_program, fixture, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "GEO_FIXTURE", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    SHOTS[0] = output_folder
    with tempfile.TemporaryDirectory() as folders:
        files = write_geodata(fixture, folders, {"geotiff": "valley.tif",
                                                 "plaintiff": "plain.tif",
                                                 "shapefile": "places.shp"})
        document = make_document(make_program, folders)
        screen = Screen()
        saved, sheet = geodata_path(program, document, folders, files, output_folder, screen)
        check_saved(fixture, saved, program)
        reopened(program, saved, folders, screen, sheet)
        screen.close()
    print("PASS: a GeoTIFF imported from the File menu as a new map sheet, a TIFF without "
          "georeference refused with a tip, a shapefile's polygons and labels added inside the "
          "sheet, undone and redone, saved and shown again")


if __name__ == "__main__":
    main()
