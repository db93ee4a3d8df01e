#!/usr/bin/env python3
"""End-to-end path of the panels on the real program in a 1280 x 720 window, driven by X input
as a user would:

1. ZekraApp started on a document with three rectangles; the main window is made 1280 x 720;
   the tools column shows its arrows, and clicks on its down arrow (no wheel) bring the map
   sheet's button into view, whose click chooses its creator;
2. Ctrl+A and Ctrl+G group the rectangles; the status bar's layer switch shows the layer list
   with the new group's members under it, and a click on a member row selects that member: the property strip shows a symbol, and the status bar names it as it does when the
   same member is clicked on the page;
3. the selected member's fill swatch in the property strip opens the colour popup; a click in
   its hex field (whose border turns red) and Escape close it;
4. the canvas's button (reached with the down arrow) and a drag below the rectangles make a
   canvas, which stays selected; ten clicks in a row on "滤镜" each open the menu
   (a click on the title closes it again in between).
The screens of the scrolled tools column, of the layer list with the selected member and of
the open "滤镜" menu are saved as "panels_tools.png", "panels_layers.png" and
"panels_filter.png" into OUTPUT_FOLDER.

Usage: zekraapp_panels_path.py PROGRAM MAKE_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document). Runs on the X display named
by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the program is killed
if it outlives them.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STATUS_BAR_HEIGHT, STEP_TIMEOUT, TIMEOUT, arguments, choose_tool, colour_box, fail, keys_to,
    main_takes_mouse, other_windows, picture_changed, pictures_alike, red_box, save_screenshot,
    shipped_resources_copy, start, steady, wait_for, wait_opened, wait_settled, window_box,
    window_drawn, window_gone, window_opened)
from zekraapp_map_path import LAND, TOOLS_COLUMN_WIDTH, drag_selecting  # noqa: E402
from zekraapp_military_path import DOCK_WIDTH  # noqa: E402

SIZE = (1280, 720)
# The tools column's arrows: 16-pixel strips across the column above and below the creator
# buttons, the down arrow just above the status bar; their triangles are dark grey.
ARROW_HEIGHT = 16
FIXED_TOOLS = 4 * 50
ARROW_GREY = (0x50, 0x50, 0x50)
# The canvas's icon in the tools column: its orange dab.
CANVAS_ORANGE = (240, 150, 40)
# The status bar's layer switch, 30 pixels square, at the window's bottom right corner.
LAYER_SWITCH = (-15, -15)
# The right dock lies between the property strip and the status bar; the layer list's title
# is 30 pixels high and its 20-pixel rows start 3 pixels below it. A group's row shows its
# icon (23.5 pixels wide) at the left; member rows are indented by 15.
STRIP_BOTTOM = 30 + 102
LIST_TOP = 30 + 3
ROW = 20
MEMBER_ICON_X = 1 + 5 + 15 + 12
# A row shows a name when its dark pixels spread over this many columns: before the dock has
# opened, the page's right edge (a one-pixel dark line) runs through the same band.
NAME_COLUMNS = 8
# The colour popup's hex field: a white box 110 x 24 with a grey border, red while it has the
# keys.
HEX_SIZE = (110, 24)
HEX_BORDER = (0xa0, 0xa0, 0xa0)
HEX_FOCUS = (0xa7, 0x00, 0x00)
# "滤镜" in the menu bar, from the main window's top left corner: the fifth title of cells
# as wide as their two characters plus 30.
FILTER_TITLE = (304, 11)
# The starting document's rectangles: red, green and blue, in the top half of the page.
RECTANGLES = ((255, 0, 0), (0, 160, 0), (0, 0, 255))
# The shape panel's colour swatches in the property strip lie in this band across it (the
# fill swatch on top, its pattern below); the style preview right of it is green too.
STRIP_SWATCHES = (500, 800)
# The canvas's drag, from the middle of the page.
CANVAS_DRAG = ((-200, -60), (200, 60))
# The shots, set by main().
SHOTS = [""]


def resized(screen, app, main):
    """Makes the main window SIZE, as a window manager does, and waits until it has its new
    size and holds its picture; gives the window then."""
    main[0].configure(width=SIZE[0], height=SIZE[1])
    screen.xdisplay.sync()

    def sized():
        now = [w for w in screen.windows(app.process.pid) if w[0].id == main[0].id]
        return now[0] if now and (now[0][3], now[0][4]) == SIZE else None
    window = wait_for(sized, STEP_TIMEOUT, app)
    if window is None:
        fail("the main window did not take the size %d x %d" % SIZE, app.end())
    return window_drawn(screen, app, window) or fail("the resized window did not settle",
                                                     app.end())


def column_area(main):
    """The creator part of the tools column, below the fixed tools (four rows of 50 pixels
    and a line) and above the status bar, as (left, top, right, bottom)."""
    return (main[1], main[2] + STRIP_BOTTOM + FIXED_TOOLS + 1,
            main[1] + TOOLS_COLUMN_WIDTH - 2, main[2] + main[4] - STATUS_BAR_HEIGHT)


def down_arrow(screen, main):
    """The centre of the tools column's down arrow: its dark triangle in the bottom 16 pixels
    of the column; None while the column shows no arrow."""
    left, top, right, bottom = column_area(main)
    box = colour_box(screen, None, (left, bottom - ARROW_HEIGHT - 4, right, bottom + 2),
                     ARROW_GREY, tolerance=30)
    return ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2) if box else None


def click_down_to(screen, app, main, colour, what):
    """Clicks the tools column's down arrow until a button whose icon shows colour is in view
    (a dozen clicks at most, each waited for); gives the icon's centre."""
    arrow = wait_for(lambda: down_arrow(screen, main), STEP_TIMEOUT, app)
    if arrow is None:
        save_screenshot(screen, SHOTS[0], "panels_tools.png")
        fail("the tools column shows no down arrow at 1280 x 720", app.end())
    left, top, right, bottom = column_area(main)
    shown = (left, top + ARROW_HEIGHT, right, bottom - ARROW_HEIGHT)
    for _ in range(12):
        icon = colour_box(screen, None, shown, colour, tolerance=4)
        if icon and icon[3] < shown[3] - 2:
            return ((icon[0] + icon[2]) // 2, (icon[1] + icon[3]) // 2)
        before = screen.grab((left, top, right - left, bottom - top))
        screen.click(*arrow)
        if picture_changed(screen, (left, top, right - left, bottom - top), before, app) is None:
            break
    save_screenshot(screen, SHOTS[0], "panels_tools.png")
    fail("clicks on the down arrow did not bring the %s button into view" % what, app.end())


def edge_run(screen, area, colour):
    """The left end (x, y) of the topmost run of colour as long as the hex field's top edge
    inside area (left, top, right, bottom); None when there is none."""
    data = screen.pixels()
    for y in range(area[1], area[3]):
        run = 0
        for x in range(area[0], area[2]):
            if all(abs(a - b) <= 3 for a, b in zip(screen.pixel(data, x, y), colour)):
                run += 1
                continue
            if HEX_SIZE[0] - 4 <= run <= HEX_SIZE[0] + 2:
                return (x - run, y)
            run = 0
    return None


def status_bar(screen, main):
    """The picture of the status bar's message (right of the breadcrumb)."""
    return screen.grab((main[1] + 320, main[2] + main[4] - STATUS_BAR_HEIGHT, 500,
                        STATUS_BAR_HEIGHT))


def tools_step(screen, app, main):
    """Step 1: the map sheet's button reached with the down arrow and clicked."""
    centre = click_down_to(screen, app, main, LAND, "map sheet")
    save_screenshot(screen, SHOTS[0], "panels_tools.png")
    if not choose_tool(screen, app, main, centre):
        fail("a click on the map sheet's button did not choose its creator", app.end())
    keys_to(screen, main[0], "Escape")


def layers_step(screen, app, main):
    """Step 2."""
    keys_to(screen, main[0], "a", ["Control_L"])
    keys_to(screen, main[0], "g", ["Control_L"])
    right, bottom = main[1] + main[3], main[2] + main[4]
    dock_left = right - DOCK_WIDTH
    page = (main[1] + TOOLS_COLUMN_WIDTH, main[2] + STRIP_BOTTOM, dock_left - 20,
            bottom - STATUS_BAR_HEIGHT)
    before = screen.grab((dock_left, main[2] + STRIP_BOTTOM, DOCK_WIDTH, 200))
    screen.click(right + LAYER_SWITCH[0], bottom + LAYER_SWITCH[1])
    if picture_changed(screen, (dock_left, main[2] + STRIP_BOTTOM, DOCK_WIDTH, 200), before,
                       app) is None:
        fail("the layer switch did not show the layer list", app.end())
    list_top = main[2] + STRIP_BOTTOM + LIST_TOP
    # The list: the group alone on the stage. Its icon shows the members.
    def row_shown(row):
        """Whether list row row shows a name: text pixels (members' names are grey) across
        its band, spread over NAME_COLUMNS columns at least."""
        band = (dock_left + 30, list_top + row * ROW + 3, dock_left + 150,
                list_top + (row + 1) * ROW - 3)
        data = screen.pixels()
        dark = [x for y in range(band[1], band[3]) for x in range(band[0], band[2])
                if max(screen.pixel(data, x, y)) < 160]
        return len(dark) > 15 and len(set(dark)) >= NAME_COLUMNS

    if not wait_for(lambda: row_shown(0), STEP_TIMEOUT, app):
        save_screenshot(screen, SHOTS[0], "panels_layers.png")
        fail("the layer list shows no group row", app.end())
    # A new group is expanded: the list shows its members below it.
    if not wait_for(lambda: row_shown(3), STEP_TIMEOUT, app):
        save_screenshot(screen, SHOTS[0], "panels_layers.png")
        fail("the group's members did not show in the layer list", app.end())
    # The list takes clicks once the window holds still.
    wait_settled(screen, (main[1], main[2], main[3], main[4]), app)
    # The second member row (the list's third row).
    member = (dock_left + MEMBER_ICON_X, list_top + 2 * ROW + ROW // 2)
    strip = (main[1] + TOOLS_COLUMN_WIDTH, main[2] + 30, 600, 100)
    strip_before = screen.grab(strip)
    status_before = status_bar(screen, main)
    screen.click(*member)
    if picture_changed(screen, strip, strip_before, app) is None:
        save_screenshot(screen, SHOTS[0], "panels_layers.png")
        fail("a click on a member row selected nothing: the property strip stayed", app.end())
    named = steady(lambda: status_bar(screen, main), app, unlike=status_before)
    # Inside the group's page the list shows the three members alone.
    if not wait_for(lambda: row_shown(2) and not row_shown(3), STEP_TIMEOUT, app):
        save_screenshot(screen, SHOTS[0], "panels_layers.png")
        fail("a click on a member row did not enter the group's page", app.end())
    if named is None:
        save_screenshot(screen, SHOTS[0], "panels_layers.png")
        fail("the status bar did not follow the selection made in the layer list", app.end())
    wait_settled(screen, (main[1], main[2], main[3], main[4]), app)
    save_screenshot(screen, SHOTS[0], "panels_layers.png")

    # The same member clicked on the page (inside the group's page, which the list's click
    # entered) makes the status bar show the same message: one of the three rectangles does.
    blank = (page[0] + 40, page[3] - 30)
    shown = []
    for colour in RECTANGLES:
        screen.click(*blank)
        cleared = steady(lambda: status_bar(screen, main), app, unlike=named)
        box = colour_box(screen, None, page, colour, tolerance=30)
        if box is None:
            continue
        screen.click((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
        # The message the click leaves once the program has taken it: under load the status
        # bar may still show the cleared message for a while, which is not the click's answer.
        shown.append(steady(lambda: status_bar(screen, main), app, unlike=cleared))
        if pictures_alike(shown[-1], named):
            break
    else:
        save_screenshot(screen, SHOTS[0], "panels_layers.png")
        fail("no member clicked on the page names itself in the status bar as the list's click "
             "did (%d rectangles clicked)" % len(shown), app.end())


def colour_popup_step(screen, app, main):
    """Step 3: the selected rectangle's fill swatch in the property strip, a click in the
    colour popup's hex field, Escape."""
    strip = (main[1] + STRIP_SWATCHES[0], main[2] + 30, main[1] + STRIP_SWATCHES[1],
             main[2] + STRIP_BOTTOM)
    swatches = [colour_box(screen, None, strip, colour, tolerance=10) for colour in RECTANGLES]
    swatch = next((box for box in swatches if box), None)
    if swatch is None:
        save_screenshot(screen, SHOTS[0], "panels_colour.png")
        fail("the property strip shows no fill swatch of the selected rectangle", app.end())
    beneath = screen.pixels()
    screen.click((swatch[0] + swatch[2]) // 2, swatch[1] + 8)
    popup = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                        beneath)
    if not popup:
        save_screenshot(screen, SHOTS[0], "panels_layers.png")
        fail("the flag colour opened no colour popup", app.end())
    popup = window_opened(screen, app, popup[0][0], popup[1])
    if popup is None:
        fail("the colour popup did not settle on the screen", app.end())
    area = (popup[1], popup[2], popup[1] + popup[3], popup[2] + popup[4])
    field = wait_for(lambda: edge_run(screen, area, HEX_BORDER), STEP_TIMEOUT, app)
    if field is None:
        save_screenshot(screen, SHOTS[0], "panels_colour.png")
        fail("the colour popup shows no hex field", app.end())
    screen.click(field[0] + 20, field[1] + HEX_SIZE[1] // 2)
    # The field shows that it has the keys: its border turns red.
    if not wait_for(lambda: edge_run(screen, area, HEX_FOCUS), STEP_TIMEOUT, app):
        save_screenshot(screen, SHOTS[0], "panels_colour.png")
        fail("a click in the hex field did not give it the keys", app.end())
    screen.key("Escape")
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        save_screenshot(screen, SHOTS[0], "panels_colour.png")
        fail("Escape in the hex field did not close the colour popup", app.end())


def filter_step(screen, app, main):
    """Step 4: a canvas, then ten clicks on "滤镜", each opening its menu."""
    centre = click_down_to(screen, app, main, CANVAS_ORANGE, "canvas")
    if not choose_tool(screen, app, main, centre):
        fail("a click on the canvas's button did not choose its creator", app.end())
    # Below the rectangles, which fill the top half of the page.
    middle = (main[1] + (main[3] - DOCK_WIDTH + TOOLS_COLUMN_WIDTH) // 2,
              main[2] + main[4] - STATUS_BAR_HEIGHT - 100)
    (x0, y0), (x1, y1) = CANVAS_DRAG
    if not drag_selecting(screen, app, main, (middle[0] + x0, middle[1] + y0),
                          (middle[0] + x1, middle[1] + y1)):
        fail("the drag made no canvas", app.end())
    title = (main[1] + FILTER_TITLE[0], main[2] + FILTER_TITLE[1])
    for turn in range(10):
        beneath = screen.pixels()
        screen.click(*title)
        opened = wait_opened(screen, app, lambda: other_windows(screen, app, main),
                             STEP_TIMEOUT, beneath)
        if not opened:
            save_screenshot(screen, SHOTS[0], "panels_filter.png")
            fail("click %d on \"滤镜\" opened no menu" % (turn + 1), app.end())
        menu = window_opened(screen, app, opened[0][0], opened[1])
        if menu is None:
            fail("the \"滤镜\" menu did not settle on the screen", app.end())
        if turn == 0:
            save_screenshot(screen, SHOTS[0], "panels_filter.png")
        picture = screen.grab(window_box(menu))
        # A click on the title closes the open menu; the next one opens where it was.
        screen.click(*title)
        if not window_gone(screen, app, menu, picture):
            fail("a click on \"滤镜\" did not close its open menu", app.end())


def main():
    program, make_program, output_folder = arguments(["PROGRAM", "MAKE_DOCUMENT",
                                                      "OUTPUT_FOLDER"])
    SHOTS[0] = output_folder
    from zekraapp_e2e import document_session
    with document_session(make_program, output_folder) as (folders, document, screen):
        resources = shipped_resources_copy(program, folders, "panels")
        app, main_window = start(program, folders, "panels", screen, document,
                                 resources=resources)
        with app:
            if not wait_for(lambda: red_box(screen), TIMEOUT, app):
                fail("the document's page did not show its red rectangle", app.end())
            main_window = main_takes_mouse(screen, app, main_window)
            main_window = resized(screen, app, main_window)
            tools_step(screen, app, main_window)
            layers_step(screen, app, main_window)
            colour_popup_step(screen, app, main_window)
            filter_step(screen, app, main_window)
            app.end()
    print("PASS: at 1280 x 720 the map button is reached with the tools column's arrow; a "
          "member row's click selects it and the status bar names it; Escape closes the colour "
          "popup; \"滤镜\" opens on ten clicks with a canvas selected")


if __name__ == "__main__":
    main()
