#!/usr/bin/env python3
"""End-to-end path of a cartographer's point labels on the real program, driven by X input as a
user would:

1. ZekraApp started on a document with three rectangles shows it; Ctrl+N and Enter make an
   empty page;
2. File -> "导入地理数据…" and a generated GeoTIFF (orange with a blue top band, in WGS 84) put
   a new map sheet with the picture on the page;
3. one click on the picture selects the sheet;
4. the import of a generated shapefile of five points with long Chinese names (UTF-8) through
   the vector import dialog, with the label field "name", adds the points and their labels
   into that sheet: dark letters show over the orange picture;
5. the import of a generated shapefile of two polygons over the points (the lake covers three
   of them) with the label field "name" adds the polygons below the earlier labels: the
   labels' letters still show over the lake;
6. 1.8 typed into the sheet's "宽" field (the extent's width, 2.2 degrees before) zooms the sheet
   in about its top-left corner: the picture grows and the letters keep their size;
7. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program. The saved file,
   opened again, has the polygons' group below the place names' label group, and of the place
   names those that fit show: "天安门广场北侧长安街" (which would lie over the marker of
   "通州区运河商务区东侧") and "西山国家森林公园" (which would reach past the map area) are
   hidden, the others show at 9 points (about 12 pixels high), none over another and all
   inside the map area.
The screen of the sheet with the labels is saved as "map_labels.png" into OUTPUT_FOLDER.

Usage: zekraapp_map_labels_path.py PROGRAM MAKE_DOCUMENT GEO_FIXTURE OUTPUT_FOLDER
The map panel's fields are found from its chosen tab "地图" (blue), as the panel lays them out.
Runs on the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is
bounded; the program is killed if it outlives them.
"""
import os
import sys
import tempfile
from collections import Counter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, area_box, arguments, colour_mask, colour_points, fail, make_document,
    picture_changed, save_screenshot, start, steady, wait_for, wait_settled)
from zekraapp_damaged_files import type_path  # noqa: E402
from zekraapp_military_path import empty_page, save_and_quit  # noqa: E402
import zekraapp_geodata_path as geodata  # noqa: E402

DOCUMENT_NAME = "labels"
# Letters are drawn black, anti-aliased: a dark pixel is one of them.
DARK = (0, 0, 0)
DARK_TOLERANCE = 60
HIDDEN = {"天安门广场北侧长安街", "西山国家森林公园"}
SHOWN = {"通州区运河商务区东侧", "丰台区南苑机场旧址", "长城"}
# The map panel's chosen tab, and the middle of its "宽" field from the tab's top left corner.
TAB_BLUE = (32, 128, 208)
WIDTH_FIELD = (251, 48)


def dark_points(screen, box):
    return colour_points(screen, None, box, DARK, tolerance=DARK_TOLERANCE, step=1)


def dark_fills(screen, box):
    """The colours (r, g, b) that cover at least 1 % of box (left, top, right, bottom) and are
    dark: the import fills each area in a random colour, which now and then is dark enough to
    pass for ink, while no colour of the letters covers that much."""
    data = screen.grab(area_box(box))
    least = len(data) // 4 // 100
    counts = Counter(data[index:index + 3] for index in range(0, len(data), 4))
    return [(bgr[2], bgr[1], bgr[0]) for bgr, count in counts.items() if count >= least and
            all(abs(channel) <= DARK_TOLERANCE for channel in (bgr[2], bgr[1], bgr[0]))]


def ink_over_fill(screen, box):
    """The number of pixels in box (left, top, right, bottom) that stand out dark against the
    colour covering most of it (the area's fill): the letters and markers drawn over it. The
    import fills each area in a random colour, and anti-aliased letters of 9 points have few
    pixels near black over a light fill, so a pixel counts by how much darker than the fill it
    is, not by how near black: at most 55 % of the fill's brightness (the sum of its channels).
    A fixed least difference on top of that left only the letters' blackest pixels over a dark
    fill (a lake of (2, 59, 21) showed 31 of them, 315 pixels at most 55 % as bright)."""
    data = screen.grab(area_box(box))
    pixels = [data[index:index + 3] for index in range(0, len(data), 4)]
    if not pixels:
        return 0
    fill = sum(Counter(pixels).most_common(1)[0][0])
    return sum(1 for pixel in pixels if sum(pixel) <= fill * 0.55)


def chosen_tab(screen, main):
    """The top left corner of the map panel's chosen tab in the property strip, or None."""
    strip = (main[1], main[2] + 28, main[1] + main[3], main[2] + 128)
    points = colour_points(screen, None, strip, TAB_BLUE, tolerance=12, step=1)
    return geodata.box_of(points)[:2] if len(points) > 100 else None


def ink(screen, box, fills=()):
    """The number of dark pixels in box, leaving out those of the area fills (dark_fills): the
    letters (and the markers' outlines). Letters that scaled with a zoom of 1.22 would cover
    about 1.5 times as many."""
    mask = int.from_bytes(colour_mask(screen, None, box, DARK, DARK_TOLERANCE)[0], "big")
    for fill in fills:
        mask &= ~int.from_bytes(colour_mask(screen, None, box, fill, 12)[0], "big")
    return bin(mask).count("1")


def labels_path(program, document, folders, files, output_folder, screen):
    """Steps 1 to 7 up to the program's end; gives the saved file."""
    app, main = start(program, folders, "labels", screen, document)
    with app:
        # 1: Ctrl+N, Enter.
        main, _centre, page = empty_page(screen, app, main)

        # 2: the GeoTIFF through the File menu makes a new sheet.
        geodata.import_through_menu(screen, app, main, files["geotiff"])
        orange = steady(lambda: geodata.orange_box(screen, page), app)
        if not orange:
            save_screenshot(screen, output_folder, "map_labels.png")
            fail("the GeoTIFF's picture did not show on the page", app.end())
        if dark_points(screen, orange):
            fail("the picture shows dark pixels before any label", app.end())

        # 3: one click on the picture selects its sheet.
        screen.click((orange[0] + orange[2]) // 2, (orange[1] + orange[3]) // 2)
        wait_settled(screen, area_box(page), app)

        # 4: the place names through the vector import dialog, labelled by "name".
        before = geodata.import_through_menu(screen, app, main, files["placenames"])
        geodata.choose_label_field(screen, app, main, before)
        if not wait_for(lambda: len(dark_points(screen, orange)) > 40, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "map_labels.png")
            fail("the place names' labels did not show on the picture", app.end())
        wait_settled(screen, area_box(page), app)

        # 5: the polygons with their own labels; the lake goes below the place names.
        before = geodata.import_through_menu(screen, app, main, files["shapefile"])
        geodata.choose_label_field(screen, app, main, before)
        if not wait_for(lambda: geodata.shapes_shown(screen, orange), STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "map_labels.png")
            fail("the lake did not show over the picture", app.end())
        wait_settled(screen, area_box(page), app)
        fills = dark_fills(screen, page)
        letters = ink(screen, page, fills)

        # 6: 1.8 into the sheet's "宽" field.
        tab = steady(lambda: chosen_tab(screen, main), app)
        if not tab:
            save_screenshot(screen, output_folder, "map_labels.png")
            fail("the selected sheet's panel shows no chosen tab", app.end())
        before = screen.grab(area_box(page))
        screen.click(tab[0] + WIDTH_FIELD[0], tab[1] + WIDTH_FIELD[1])
        screen.key("a", ["Control_L"])
        type_path(screen, "1.8")
        screen.key("Return")
        if not picture_changed(screen, area_box(page), before, app):
            save_screenshot(screen, output_folder, "map_labels.png")
            fail("1.8 typed as the sheet's width did not zoom the picture in", app.end())
        wait_settled(screen, area_box(page), app)
        # The labels are laid out again for the new scale after the picture has zoomed; on a
        # loaded machine that can come after the picture has looked still for a moment.
        wait_for(lambda: 0.8 * letters <= ink(screen, page, fills) <= 1.2 * letters, STEP_TIMEOUT,
                 app)
        save_screenshot(screen, output_folder, "map_labels.png")
        zoomed = ink(screen, page, fills)
        print("letters: %d dark pixels before the zoom, %d after" % (letters, zoomed), flush=True)
        if not 0.8 * letters <= zoomed <= 1.2 * letters:
            fail("the labels' letters changed their size with the zoom (%d dark pixels, were %d)"
                 % (zoomed, letters), app.end())
        # The lake covers the middle of the picture, where the first place names stand.
        left, top, right, bottom = orange
        width, height = right - left, bottom - top
        lake = (left + width // 4, top + height // 4, right - width // 4, bottom - height // 4)
        # The labels are laid out for the new scale after the zoom settles; those over the lake
        # show once that layout is drawn.
        if not wait_for(lambda: ink_over_fill(screen, lake) >= 40, STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "map_labels.png")
            fail("no letters show over the lake: the polygons covered the earlier labels",
                 app.end())

        # 7: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved


def check_saved(fixture, saved, program):
    """The saved sheet: the picture, the polygons' group below the place names' label group,
    and the place names laid out as the module comment says."""
    library = os.path.join(os.path.dirname(os.path.abspath(program)), "Template")
    listing = geodata.run([fixture, "tree", saved, library],
                          "the saved document did not open again")
    lines = listing.splitlines()
    inner = [line.split(None, 3)[3] for line in lines
             if line.startswith("symbol 1 ") and len(line.split(None, 3)) == 4]
    if inner[:2] != ["valley", "places"] or "placenames" not in inner[2:3]:
        fail("the sheet does not hold the picture, then the polygons, then the place names "
             "(%s)" % inner, listing.encode())
    area = [float(v) for v in next(line for line in lines if line.startswith("area ")).split()[2:]]
    labels = {}
    for line in lines:
        if line.startswith("label "):
            parts = line.split(None, 7)
            labels[parts[7]] = (parts[2] == "1", [float(v) for v in parts[3:7]])
    for name in SHOWN | HIDDEN:
        if name not in labels:
            fail("the saved sheet has no label \"%s\"" % name, listing.encode())
        if labels[name][0] != (name in SHOWN):
            fail("the label \"%s\" is %s" % (name, "hidden" if name in SHOWN else "shown"),
                 listing.encode())
    shown = [box for is_shown, box in labels.values() if is_shown]
    for i, (x, y, w, h) in enumerate(shown):
        if not (area[0] <= x and area[1] <= y and x + w <= area[0] + area[2] and
                y + h <= area[1] + area[3]):
            fail("a shown label reaches past the map area", listing.encode())
        if not 6 <= h <= 16:
            fail("a label is %.1f pixels high, not about 9 points" % h, listing.encode())
        for (x2, y2, w2, h2) in shown[i + 1:]:
            if x < x2 + w2 and x2 < x + w and y < y2 + h2 and y2 < y + h:
                fail("two shown labels overlap", listing.encode())


def main():
    program, make_program, fixture, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "GEO_FIXTURE", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    geodata.SHOTS[0] = output_folder
    with tempfile.TemporaryDirectory() as folders:
        files = geodata.write_geodata(fixture, folders, {"geotiff": "valley.tif",
                                                         "placenames": "placenames.shp",
                                                         "shapefile": "places.shp"})
        document = make_document(make_program, folders)
        screen = Screen()
        saved = labels_path(program, document, folders, files, output_folder, screen)
        screen.close()
        check_saved(fixture, saved, program)
    print("PASS: place names imported into a map sheet show at 9 points where they fit, hidden "
          "where they would overlap or leave the map, above the polygons imported later")


if __name__ == "__main__":
    main()
