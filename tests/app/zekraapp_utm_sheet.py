"""What the end-to-end scripts on a map sheet imported from the generated GeoTIFF in WGS 84 /
UTM zone 33N share: the GeoTIFF and the starting document in a temporary folder, the import
through the File menu, the picture on the page, the tabs of the sheet's panel and its grid
page, the listing of a saved document and its picture when the program is started on it.

A script beside this file imports it after putting its own folder first on sys.path.
"""
import contextlib
import os

import zekraapp_geodata_path as geodata
from zekraapp_damaged_files import type_path
from zekraapp_e2e import (
    STEP_TIMEOUT, TIMEOUT, area_box, document_session, fail, other_windows, save_screenshot, steady,
    wait_for, wait_opened, wait_settled, window_opened)

# The filled tab of the panel's page shown, and the tabs' width and spacing: the grid page's
# tab stands right of the sheet's.
TAB_BLUE = (32, 128, 208)
TAB_STEP = 38
# The property strip above the page, from the main window's top.
STRIP = (30, 132)


@contextlib.contextmanager
def utm_session(make_program, fixture, output_folder):
    """As document_session, with the GeoTIFF written by fixture (zekra_geo_fixture) into a
    folder "data" of the temporary folder; gives (folders, document, tiff, screen). The
    geodata helpers save their screenshots into output_folder."""
    with document_session(make_program, output_folder) as (folders, document, screen):
        geodata.SHOTS[0] = output_folder
        data = os.path.join(folders, "data")
        os.mkdir(data)
        tiff = os.path.join(data, "zone33.tif")
        geodata.run([fixture, "utmtiff", tiff], "the UTM GeoTIFF could not be written")
        yield folders, document, tiff, screen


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
    points = geodata.colour_points(screen, None, strip_area(main), TAB_BLUE,
                                   tolerance=6, step=1)
    box = top_cluster(points, 15)
    return box if box and box[2] - box[0] >= 30 and box[3] - box[1] >= 12 else None


def picture_box(screen, page):
    """The GeoTIFF's picture on the page: its orange with the blue band above."""
    sheet = geodata.orange_box(screen, page)
    if not sheet:
        return None
    band = geodata.box_of(geodata.colour_points(screen, None, page, geodata.BLUE))
    return (sheet[0], band[1] if band else sheet[1], sheet[2], sheet[3])


def import_through_menu(screen, app, main, path):
    """File menu, its import entry; the typed path and Enter in the file dialog (the one Enter
    closes it, also while the completer lists the file under the name field)."""
    beneath = screen.pixels()
    screen.click(main[1] + geodata.FILE_TITLE[0], main[2] + geodata.FILE_TITLE[1])
    menu = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                       beneath)
    if not menu:
        fail("a click on the File title opened no menu", app.end())
    menu = window_opened(screen, app, menu[0][0], menu[1])
    if menu is None:
        fail("the File menu did not settle on the screen", app.end())
    _window, x, y, _width, height = menu
    beneath = screen.pixels()
    screen.click(x + geodata.IMPORT_ENTRY[0], y + height + geodata.IMPORT_ENTRY[1])
    opened = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                               if screen.title(w[0]) == geodata.IMPORT_TITLE],
                         STEP_TIMEOUT, beneath)
    if not opened:
        fail("the File menu's import entry opened no file dialog", app.end())
    chooser, beneath = opened
    # The file dialog lists its folder before its name field takes keys.
    if window_opened(screen, app, chooser[0], beneath) is None:
        fail("the import file dialog did not settle on the screen", app.end())
    screen.focus(chooser[0][0])
    type_path(screen, path)
    chosen = chooser[0][0].id
    screen.key("Return")
    if wait_for(lambda: chosen not in [w[0].id for w in screen.windows(app.process.pid)],
                STEP_TIMEOUT, app):
        return
    fail("Enter did not close the import file dialog", app.end())


def import_picture(screen, app, main, page, tiff, output_folder, shot):
    """Imports tiff through the File menu and waits for its picture on page; gives the
    picture's box. When the picture does not show, saves the screen as shot and fails."""
    import_through_menu(screen, app, main, tiff)
    picture = steady(lambda: picture_box(screen, page), app)
    if not picture:
        save_screenshot(screen, output_folder, shot)
        fail("the UTM GeoTIFF's picture did not show on the page", app.end())
    return picture


def show_grid_page(screen, app, main, output_folder, shot):
    """A click on the tab "网格" of the selected sheet's panel shows its grid page; gives the
    box of the tab that was shown before it. When a step fails, saves the screen as shot."""
    tab = wait_for(lambda: shown_tab(screen, main), STEP_TIMEOUT, app)
    if not tab:
        save_screenshot(screen, output_folder, shot)
        fail("the selected sheet shows no panel with page tabs", app.end())
    screen.click(tab[0] + TAB_STEP + 18, (tab[1] + tab[3]) // 2)
    moved = wait_for(lambda: (lambda box: box if box and box[0] >= tab[0] + TAB_STEP - 3
                              else None)(shown_tab(screen, main)), STEP_TIMEOUT, app)
    if not moved:
        save_screenshot(screen, output_folder, shot)
        fail("a click on the tab \"网格\" did not show the grid page", app.end())
    if not wait_settled(screen, area_box(strip_area(main)), app):
        fail("the grid page was not drawn", app.end())
    return tab


def saved_listing(fixture, saved, program):
    """The listing of the saved document by fixture ("tree", on the library beside program),
    and its lines split into words."""
    library = os.path.join(os.path.dirname(os.path.abspath(program)), "Template")
    listing = geodata.run([fixture, "tree", saved, library],
                          "the saved document did not open again")
    return listing, [line.split() for line in listing.splitlines()]


def reopened_picture(screen, app, main):
    """Waits for the picture of the document the program was started on; gives the page's area
    and the picture's box."""
    page = (main[1] + 100, main[2] + 140, main[1] + main[3] - 10, main[2] + main[4] - 40)
    if not wait_for(lambda: geodata.orange_box(screen, page), TIMEOUT, app):
        fail("the saved picture did not show again", app.end())
    picture = steady(lambda: picture_box(screen, page), app)
    if not picture:
        fail("the saved picture did not hold still", app.end())
    return page, picture
