#!/usr/bin/env python3
"""End-to-end path of importing geodata into the map sheet the user selected, on the real
program, driven by X input as a user would:

1. ZekraApp started on a document with three rectangles shows it; Ctrl+N and Enter make an
   empty page;
2. File -> "导入地理数据…" and a generated GeoTIFF (orange with a blue top band, in WGS 84) put
   a new map sheet with the picture on the page;
3. one click on the picture selects the sheet (without entering it);
4. the import of a generated shapefile (two polygons inside the GeoTIFF's area) through the
   vector import dialog, with the label field "name", adds the polygons into that sheet: the
   middle of the picture is no longer orange, while most of the picture around it still is (a
   new sheet at the page's corner would cover the picture);
5. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program; the file holds
   the one sheet with the picture and the layer's group of two shapes and two labels.
The screen of the sheet with the imported shapes is saved as "geodata_into_sheet.png" into
OUTPUT_FOLDER.

Usage: zekraapp_geodata_into_sheet_path.py PROGRAM MAKE_DOCUMENT GEO_FIXTURE OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); GEO_FIXTURE writes the
geodata files and lists a saved document's map sheets (zekra_geo_fixture). Runs on the X
display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the
program is killed if it outlives them.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, area_box, arguments, colour_points, fail, make_document, save_screenshot,
    start, steady, wait_for, wait_settled)
from zekraapp_military_path import empty_page, save_and_quit  # noqa: E402
import zekraapp_geodata_path as geodata  # noqa: E402

DOCUMENT_NAME = "sheetimport"
# Share of the picture that stays orange with the polygons over it: the lake covers the middle
# quarter and the wood a twentieth; a new sheet over the picture would leave next to none.
ORANGE_LEFT = 0.4


def orange_share(screen, box):
    """Share of the pixels of box (sampled every third) that are the picture's orange."""
    left, top, right, bottom = box
    total = len(range(top, bottom, 3)) * len(range(left, right, 3))
    return len(colour_points(screen, None, box, geodata.ORANGE)) / max(1, total)


def into_sheet_path(program, document, folders, files, output_folder, screen):
    """Steps 1 to 5 up to the program's end; gives the saved file."""
    app, main = start(program, folders, "into_sheet", screen, document)
    with app:
        # 1: Ctrl+N, Enter.
        main, _centre, page = empty_page(screen, app, main)

        # 2: the GeoTIFF through the File menu makes a new sheet.
        geodata.import_through_menu(screen, app, main, files["geotiff"])
        shown = steady(lambda: (lambda box: box and (
            box, geodata.box_of(colour_points(screen, None, page, geodata.BLUE))))(
                geodata.orange_box(screen, page)), app)
        if not shown or not shown[1]:
            save_screenshot(screen, output_folder, "geodata_into_sheet.png")
            fail("the GeoTIFF's picture with its blue band did not show on the page",
                 app.end())
        orange, band = shown
        picture = (orange[0], band[1], orange[2], orange[3])

        # 3: one click on the picture selects its sheet.
        screen.click((picture[0] + picture[2]) // 2, (picture[1] + picture[3]) // 2)
        wait_settled(screen, area_box(page), app)

        # 4: the shapefile through the File menu and the vector import dialog.
        before = geodata.import_through_menu(screen, app, main, files["shapefile"])
        geodata.choose_label_field(screen, app, main, before)
        if not wait_for(lambda: geodata.shapes_shown(screen, orange), STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "geodata_into_sheet.png")
            fail("the shapefile's polygon did not show over the selected sheet's picture",
                 app.end())
        wait_settled(screen, area_box(page), app)  # the labels with the shapes
        save_screenshot(screen, output_folder, "geodata_into_sheet.png")
        share = orange_share(screen, orange)
        if share < ORANGE_LEFT:
            fail("only %.2f of the picture stays orange: the shapes did not go into the "
                 "selected sheet" % share, app.end())

        # 5: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved


def main():
    program, make_program, fixture, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "GEO_FIXTURE", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    geodata.SHOTS[0] = output_folder
    with tempfile.TemporaryDirectory() as folders:
        files = geodata.write_geodata(fixture, folders, {"geotiff": "valley.tif",
                                                         "shapefile": "places.shp"})
        document = make_document(make_program, folders)
        screen = Screen()
        saved = into_sheet_path(program, document, folders, files, output_folder, screen)
        screen.close()
        # One sheet on the page, holding the picture and the layer's group.
        geodata.check_saved(fixture, saved, program)
    print("PASS: a shapefile imported with a map sheet selected went into that sheet, over "
          "its picture, and was saved there")


if __name__ == "__main__":
    main()
