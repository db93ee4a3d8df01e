#!/usr/bin/env python3
"""End-to-end path of the military marks on the real program, driven by X input as a user
would:

1. ZekraApp started on a document with three rectangles (and a copy of the shipped resource
   library, which holds the "军标" package) shows it; Ctrl+N and Enter make an empty page;
2. the curved attack arrow's button in the tools column, three clicks and a double click on
   the page draw an arrow: its fill shows along the clicked points, its head at the last one;
3. the resource library dock (the status bar's switch) lists the "军标" package; a click on
   the assembly area's thumbnail adds one in the middle of the view, selected, and a drag of
   one of its points (the handles the selection shows) reshapes it;
4. with the arrow selected, a drag of its tip moves its head to where the drag ends, and
   Ctrl+Z puts the page back as it was before the drag; the dock is closed again;
5. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program; the file holds
   the two marks, and the program started on it shows them with the same pixels.
The screens of the assembly area just added and of the two marks are saved as
"military_assembly_selected.png" and "military_marks.png" into OUTPUT_FOLDER.

Usage: zekraapp_military_path.py PROGRAM MAKE_DOCUMENT READ_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); READ_DOCUMENT opens a
document and lists its symbols (zekra_read_document). Runs on the X display named by DISPLAY
(the tests' Xvfb, no window manager). Every wait is bounded; the program is killed if it
outlives them.
"""
import collections
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, TIMEOUT, Screen, arguments, choose_tool, colour_pattern, decoration_boxes,
    fail, keys_to, main_takes_mouse, make_document, near_box, picture_changed, read_document,
    red_box, row_matches, save_screenshot, save_through_dialog, shipped_resources_copy, start,
    title_names, wait_for, wait_settled)
from zekraapp_e2e import new_document_by_keys  # noqa: E402
from zekraapp_new_document_path import rectangle_creator  # noqa: E402
from zekraapp_placement_path import grown  # noqa: E402
from Xlib import X  # noqa: E402
from Xlib.ext import xtest  # noqa: E402

ARROW_GUID = "25D3E1C6-3889-4614-BB59-963B10AF35E7"
ASSEMBLY_GUID = "F6EF4FC3-3634-4BFD-9B1F-0A60C6B7F29A"
DOCUMENT_NAME = "marks"
# The marks' fill, the shape templates' colour.
MARK_FILL = (128, 200, 200)
# The creator buttons stand in two columns of 50-pixel buttons, one per visual sub-category in
# the library's order: the curved attack arrow's is the thirteenth, six rows below the
# rectangle creator.
ARROW_BUTTON = (0, 6 * 50)
# The status bar's switches, 30 pixels square, from the window's bottom right corner: the
# layer switch at the edge, then a 1-pixel splitter and the resource switch.
RESOURCE_SWITCH = (-(30 + 1 + 15), -15)
# The right dock, 271 pixels wide, between the property strip and the 30-pixel status bar;
# its title and the packages' headers are 30 pixels high, its thumbnails 135 x 110 cells in two
# columns.
DOCK_WIDTH = 271
HEADER = 30
CELL = (135, 110)
# The arrow's points, from the middle of the main window: three clicks, then a double click
# at its tip.
ARROW_POINTS = [(-330, 160), (-220, 60), (-100, 20), (10, 0)]
# How far the assembly area's point and the arrow's tip are dragged: the tip upwards, into
# empty page.
DRAG = (40, 50)
TIP_DRAG = (20, -70)
# The pixels of the marks' fill, within 6 of it in each channel.
FILL_PATTERN = colour_pattern(MARK_FILL, 6)


def double_click(screen, x, y):
    """Two clicks at (x, y) within the double-click interval."""
    screen.move(x, y)
    for _ in range(2):
        xtest.fake_input(screen.xdisplay, X.ButtonPress, 1)
        screen.xdisplay.sync()
        # The button is held down a moment, as a finger holds it.
        time.sleep(0.03)
        xtest.fake_input(screen.xdisplay, X.ButtonRelease, 1)
        screen.xdisplay.sync()
        # The second press follows soon: the two presses fall within the double-click
        # interval (400 ms).
        time.sleep(0.06)
    # A pause after the double click, so that a click that follows at once is no third click
    # of it (with the following move, past the double-click interval after its second press).
    time.sleep(0.3)


def fill_box(screen, data, area):
    """Bounding box (left, top, right, bottom) of the pixels within 6 of the marks' fill inside
    area (left, top, right, bottom) of the screen bytes data, or None."""
    left, top, right, bottom = area
    found = None
    for y in range(top, bottom):
        xs = row_matches(screen, data, y, left, right, FILL_PATTERN)
        if xs:
            found = (min(xs[0], found[0]), found[1], max(xs[-1], found[2]), y) if found else \
                (xs[0], y, xs[-1], y)
    return found


def fill_count(screen, data, area):
    """How many pixels within 6 of the marks' fill lie inside area, counted every 2 pixels."""
    left, top, right, bottom = area
    return sum(1 for y in range(top, bottom, 2)
               for x in row_matches(screen, data, y, left, right, FILL_PATTERN)
               if (x - left) % 2 == 0)


def box_size(area):
    """The area (left, top, right, bottom) as the box (left, top, width, height) of a grab."""
    return (area[0], area[1], area[2] - area[0], area[3] - area[1])


def answered(screen, app, area, step, what=None):
    """Takes the step of the user (a function that gives the input) and waits for its answer:
    the picture in area (left, top, right, bottom) changes and holds still. When it does not
    within STEP_TIMEOUT, fails naming the step what, or, without what (the step whose answer
    the caller checks next), goes on."""
    box = box_size(area)
    before = screen.grab(box)
    step()
    if picture_changed(screen, box, before, app) is None and what is not None:
        fail("%s changed nothing in %s" % (what, area), app.end())


def changed_box(screen, before, after, area, tolerance=48):
    """Bounding box of the pixels inside area that differ by more than tolerance in a channel
    between two screens (antialiased edges of a mark drawn again may differ slightly), or
    None."""
    left, top, right, bottom = area

    def differs(x, y):
        return any(abs(a - b) > tolerance
                   for a, b in zip(screen.pixel(before, x, y), screen.pixel(after, x, y)))

    found = None
    for y in range(top, bottom):
        row = y * screen.width * 4
        if before[row + left * 4:row + right * 4] == after[row + left * 4:row + right * 4]:
            continue
        # The row's first and last pixels that differ: those from the left, then those from
        # the right.
        first = next((x for x in range(left, right) if differs(x, y)), None)
        if first is None:
            continue
        last = next(x for x in range(right - 1, first - 1, -1) if differs(x, y))
        found = (min(first, found[0]), found[1], max(last, found[2]), y) if found else \
            (first, y, last, y)
    return found


def handles(screen, unselected, selected, area):
    """The centres of the small separate changes between two screens inside area: the handles a
    selection shows. Changed pixels are grouped by 12-pixel cells."""
    left, top, right, bottom = area
    cells = {}
    for y in range(top, bottom):
        row = y * screen.width * 4
        if unselected[row + left * 4:row + right * 4] == selected[row + left * 4:row + right * 4]:
            continue
        for x in range(left, right):
            if screen.pixel(unselected, x, y) != screen.pixel(selected, x, y):
                cells.setdefault((x // 12, y // 12), []).append((x, y))
    groups = []
    seen = set()
    for cell in sorted(cells):
        if cell in seen:
            continue
        stack, members = [cell], []
        seen.add(cell)
        while stack:
            current = stack.pop()
            members += cells[current]
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    other = (current[0] + dx, current[1] + dy)
                    if other in cells and other not in seen:
                        seen.add(other)
                        stack.append(other)
        xs = [p[0] for p in members]
        ys = [p[1] for p in members]
        if max(xs) - min(xs) <= 20 and max(ys) - min(ys) <= 20:
            groups.append(((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2))
    return groups


def start_with_marks(program, document, folders, screen):
    """ZekraApp started on the starting document with a copy of the shipped resource library;
    gives the program and its main window."""
    resources = shipped_resources_copy(program, folders, "military")
    return start(program, folders, "military", screen, document, resources=resources)


def empty_page(screen, app, main):
    """Once the starting document shows, Ctrl+N and Enter make an empty page. Gives the main
    window, its centre and the page area."""
    if not wait_for(lambda: red_box(screen), TIMEOUT, app):
        fail("the document's page did not show its red rectangle", app.end())
    main = main_takes_mouse(screen, app, main)
    right, bottom = main[1] + main[3], main[2] + main[4]
    new_document_by_keys(screen, app, main)
    centre = (main[1] + main[3] // 2, main[2] + main[4] // 2)
    # The page area, below the layout toolbar (which follows the selection).
    page = (main[1] + 110, main[2] + 170, right - DOCK_WIDTH - 10, bottom - 40)
    return main, centre, page


def choose_creator(screen, app, main, button):
    """Clicks the creator button at offset button from the rectangle creator's."""
    rectangle = rectangle_creator(screen, main)
    if rectangle is None:
        fail("the creator buttons were not found", app.end())
    centre = (rectangle[0] + button[0], rectangle[1] + button[1])
    # The page view's tool changes with the creator.
    if not choose_tool(screen, app, main, centre):
        fail("a click on the creator button at %s did not choose its creator" % (centre,),
             app.end())


def leave_creator(screen, main, centre, page, app):
    """Escape leaves the creator; a click on empty page takes the selection away. Gives that
    empty place of the page (with the dock open or closed: near its top) and the screen."""
    keys_to(screen, main[0], "Escape")
    spare = (centre[0] + 100, page[1] + 30)
    screen.click(*spare)
    # Nothing is selected (the mark may have been left unselected already): the property strip
    # shows the document's properties instead of the boxes of a selected symbol.
    if not wait_for(lambda: not decoration_boxes(screen, main), STEP_TIMEOUT, app):
        fail("Escape and a click on empty page left the mark selected", app.end())
    if not wait_settled(screen, box_size(page), app):
        fail("the page did not settle without the selection", app.end())
    return spare, screen.pixels()


def open_dock(screen, app, main, output_folder, screenshot, column):
    """Opens the resource library dock by the status bar's switch and folds the starter
    package away; gives the switch, the dock's area and the box of the marks' thumbnail in the
    given column (0 or 1) of the package's last row. The dock narrows the page view, which
    shows the page smaller."""
    right, bottom = main[1] + main[3], main[2] + main[4]
    dock_switch = (right + RESOURCE_SWITCH[0], bottom + RESOURCE_SWITCH[1])
    screen.click(*dock_switch)
    dock = (right - DOCK_WIDTH + 1, main[2] + 140, right - 1, bottom - 31)
    if not wait_for(lambda: fill_box(screen, screen.pixels(), dock), STEP_TIMEOUT, app):
        save_screenshot(screen, output_folder, screenshot)
        fail("the resource library dock shows no mark thumbnails", app.end())
    # Every thumbnail loads.
    if not wait_settled(screen, box_size(dock), app):
        save_screenshot(screen, output_folder, screenshot)
        fail("the resource library dock did not settle with its thumbnails", app.end())
    # The starter package's header, the first under the dock's title, folds its symbols
    # away; the marks' package follows it.
    answered(screen, app, dock,
             lambda: screen.click(dock[0] + 60, dock[1] + HEADER + HEADER // 2),
             "a click on the starter package's header")

    def listed():
        thumbnails = fill_box(screen, screen.pixels(), dock)
        thumbnail = last_row_thumbnail(screen, dock, thumbnails, column) if thumbnails else None
        if thumbnail is None or thumbnails[3] - thumbnails[1] < 4 * CELL[1]:
            return None
        return thumbnail
    # The thumbnails that came into view are drawn as they load.
    thumbnail = wait_for(listed, STEP_TIMEOUT, app)
    if thumbnail is None:
        save_screenshot(screen, output_folder, screenshot)
        fail("the dock does not list the ten marks (thumbnails %s)"
             % (fill_box(screen, screen.pixels(), dock),), app.end())
    return dock_switch, dock, thumbnail


def last_row_thumbnail(screen, dock, thumbnails, column):
    """The box of the thumbnail in the given column (0 or 1) of the package's last row."""
    row = (dock[0] + column * CELL[0], thumbnails[3] - CELL[1] // 2,
           dock[0] + (column + 1) * CELL[0], thumbnails[3] + 1)
    return fill_box(screen, screen.pixels(), row)


# A mark added from a thumbnail: the view beside the dock, the screens before it was added,
# with it selected and unselected, its box, the box's middle and the handles its selection
# shows.
Added = collections.namedtuple(
    "Added", "view before selected unselected box middle handles")


def add_from_thumbnail(screen, app, thumbnail, page, dock, spare, output_folder, screenshot,
                       name):
    """A click on thumbnail adds the mark called name; it shows in the middle of the view,
    selected (that screen is saved as screenshot), and unselected after a click on spare."""
    before = screen.pixels()
    screen.click((thumbnail[0] + thumbnail[2]) // 2, (thumbnail[1] + thumbnail[3]) // 2)
    view = (page[0], page[1], dock[0] - 10, page[3])
    added = wait_for(lambda: fill_count(screen, screen.pixels(), view) >
                     fill_count(screen, before, view) + 200, STEP_TIMEOUT, app)
    if not added:
        fail("the thumbnail added no %s" % name, app.end())
    # The mark is drawn with its selection.
    if not wait_settled(screen, box_size(view), app):
        fail("the view did not settle with the added %s" % name, app.end())
    selected = screen.pixels()
    save_screenshot(screen, output_folder, screenshot)
    answered(screen, app, view, lambda: screen.click(*spare),
             "a click on empty page beside the selected %s" % name)
    unselected = screen.pixels()
    box = changed_box(screen, before, unselected, view)
    if box is None:
        fail("the added %s does not show" % name, app.end())
    middle = ((box[0] + box[2]) // 2, (box[1] + box[3]) // 2)
    if not near_box(middle, ((view[0] + view[2]) // 2, (page[1] + page[3]) // 2), 40):
        fail("the %s %s is not in the middle of the view" % (name, box), app.end())
    points_shown = handles(screen, unselected, selected, grown(box, 12, screen))
    return Added(view, before, selected, unselected, box, middle, points_shown)


def undo_puts_back(screen, app, main, spare, before, view, message):
    """Ctrl+Z, then a click on spare to take the selection away: the view must show as it does
    in before, else message fails the run."""
    # The undo is drawn before the click.
    answered(screen, app, view, lambda: keys_to(screen, main[0], "z", ["Control_L"]))
    screen.click(*spare)
    if not wait_for(lambda: changed_box(screen, before, screen.pixels(), view) is None,
                    STEP_TIMEOUT, app):
        fail(message, app.end())


def close_dock(screen, app, page, dock_switch, without, output_folder, screenshot, message):
    """Closes the dock, so the page shows as the program shows it when it opens the file; the
    marks' fill must cover at least 200 more sampled pixels than the screen without the added
    mark, else message fails the run. Saves the screen as screenshot; gives it and the marks'
    area."""
    # The page view widens and shows the page in the middle again.
    answered(screen, app, page, lambda: screen.click(*dock_switch),
             "a click on the dock's switch")
    shown = screen.pixels()
    if fill_count(screen, shown, page) < fill_count(screen, without, page) + 200:
        fail(message, app.end())
    save_screenshot(screen, output_folder, screenshot)
    return shown, grown(fill_box(screen, shown, page), 20, screen)


def save_and_quit(screen, app, main, folders, name, timeout=STEP_TIMEOUT):
    """Ctrl+S, the name typed into the dialog, Enter; Ctrl+Q. Gives the saved file. The save
    is waited for up to timeout seconds."""
    saved = save_through_dialog(screen, app, main, folders, name, ["Control_L"], "Ctrl+S",
                                timeout)
    # The file appears before the save has finished; the title names it after that.
    if not title_names(screen, app, main, name, timeout):
        fail("the window's title did not name \"%s\" after the save" % name, app.end())
    keys_to(screen, main[0], "q", ["Control_L"])
    return saved


def military_path(program, document, folders, output_folder, screen):
    """Steps 1 to 5 up to the program's end; gives the saved file and the marks' screen area
    with its pixels."""
    app, main = start_with_marks(program, document, folders, screen)
    with app:
        # 1: Ctrl+N, Enter.
        main, centre, page = empty_page(screen, app, main)

        # 2: the arrow's button, three clicks and a double click.
        choose_creator(screen, app, main, ARROW_BUTTON)
        points = [(centre[0] + dx, centre[1] + dy) for dx, dy in ARROW_POINTS]
        for point in points[:-1]:
            screen.click(*point)
        double_click(screen, *points[-1])
        arrow = wait_for(lambda: fill_box(screen, screen.pixels(), page), STEP_TIMEOUT, app)
        if not arrow:
            fail("the clicks drew no arrow", app.end())
        if not wait_settled(screen, box_size(page), app):
            fail("the page did not settle with the arrow", app.end())
        arrow = fill_box(screen, screen.pixels(), page)
        if not (arrow[0] <= points[0][0] + 10 and arrow[2] >= points[-1][0] - 25 and
                arrow[2] <= points[-1][0] + 10 and arrow[1] <= points[-1][1] + 10 and
                arrow[3] >= points[0][1] - 25):
            fail("the arrow %s does not run along the clicked points %s" % (arrow, points),
                 app.end())
        spare, arrow_only = leave_creator(screen, main, centre, page, app)

        # 3: the resource library dock, the assembly area's thumbnail, a drag of its point.
        # The assembly area's is the tenth and last of the package: the second of its fifth row.
        dock_switch, dock, loop = open_dock(screen, app, main, output_folder,
                                            "military_dock.png", 1)
        added = add_from_thumbnail(screen, app, loop, page, dock, spare, output_folder,
                                   "military_assembly_selected.png", "assembly area")
        view, arrow_docked, assembly, middle, points_shown = (
            added.view, added.before, added.box, added.middle, added.handles)
        if len(points_shown) < 2:
            fail("the selected assembly area %s shows no point handles (%s)"
                 % (assembly, points_shown), app.end())
        # A click inside selects it again; a handle is dragged.
        answered(screen, app, view, lambda: screen.click(*middle),
                 "a click inside the assembly area")
        handle = points_shown[0]
        answered(screen, app, view,
                 lambda: screen.drag(handle, (handle[0] + DRAG[0], handle[1] + DRAG[1])))
        answered(screen, app, view, lambda: screen.click(*spare),
                 "a click on empty page beside the selected assembly area")
        reshaped_pixels = screen.pixels()
        reshaped = changed_box(screen, arrow_docked, reshaped_pixels, view)
        # A move would keep the size.
        if reshaped is None or near_box((reshaped[2] - reshaped[0], reshaped[3] - reshaped[1]),
                                    (assembly[2] - assembly[0], assembly[3] - assembly[1]), 5):
            fail("dragging the point %s did not reshape the assembly area %s (now %s)"
                 % (handle, assembly, reshaped), app.end())

        # 4: the arrow selected, its tip dragged; Ctrl+Z. The page moved, at the same zoom,
        # when the dock narrowed the view: so did the arrow.
        docked = fill_box(screen, arrow_docked, view)
        if docked is None or not near_box((docked[2] - docked[0], docked[3] - docked[1]),
                                      (arrow[2] - arrow[0], arrow[3] - arrow[1]), 2):
            fail("the arrow %s changed its size to %s with the dock" % (arrow, docked), app.end())
        offset = (docked[0] - arrow[0], docked[1] - arrow[1])
        tip = (points[-1][0] + offset[0], points[-1][1] + offset[1])
        answered(screen, app, view,
                 lambda: screen.click(points[1][0] + offset[0], points[1][1] + offset[1]),
                 "a click on the arrow")
        moved_tip = (tip[0] + TIP_DRAG[0], tip[1] + TIP_DRAG[1])
        answered(screen, app, view, lambda: screen.drag(tip, moved_tip))
        answered(screen, app, view, lambda: screen.click(*spare),
                 "a click on empty page beside the selected arrow")
        dragged = screen.pixels()
        head = fill_box(screen, dragged, grown(moved_tip * 2, 12, screen))
        old_head = fill_box(screen, dragged, grown((tip[0] - 6, tip[1]) * 2, 3, screen))
        if head is None or old_head is not None:
            fail("dragging the tip from %s to %s did not move the arrow's head (%s, %s)"
                 % (tip, moved_tip, head, old_head), app.end())
        # The tail stays: the tip moved, not the arrow.
        tail = grown((points[0][0] + offset[0], points[0][1] + offset[1]) * 2, 25, screen)
        if fill_box(screen, dragged, tail) != fill_box(screen, arrow_docked, tail):
            fail("dragging the tip moved the arrow's tail", app.end())
        undo_puts_back(screen, app, main, spare, reshaped_pixels, view,
                       "Ctrl+Z did not put the arrow back")

        undone, marks_area = close_dock(screen, app, page, dock_switch, arrow_only,
                                        output_folder, "military_marks.png",
                                        "the assembly area does not show beside the arrow")

        # 5: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved, marks_area, undone


def reopened(program, saved, folders, screen, area, pixels):
    """The program started on the saved file shows the marks with the same pixels."""
    app, main = start(program, folders, "reopened", screen, saved,
                      resources=os.path.join(folders, "military-Resource"))
    with app:
        shown = wait_for(lambda: fill_count(screen, screen.pixels(), area) > 0, TIMEOUT, app)
        if not shown:
            fail("the saved marks did not show again", app.end())
        # The page is drawn in full.
        wait_settled(screen, box_size(area), app)
        wait_for(lambda: changed_box(screen, pixels, screen.pixels(), area) is None,
                 STEP_TIMEOUT, app)
        again = screen.pixels()
        differ = changed_box(screen, pixels, again, area)
        if differ is not None:
            save_screenshot(screen, os.path.dirname(saved), "reopened.png")
            fail("the reopened marks differ from the saved ones in %s" % (differ,), app.end())
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q on the reopened file")


def run_path(path, guids, marks):
    """Runs path(program, document, folders, output_folder, screen) on the command line's
    programs; the saved file must hold exactly the symbols guids (named marks in the failure
    message), and the program started on it must show them with the same pixels."""
    program, make_program, read_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "READ_DOCUMENT", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        saved, area, pixels = path(program, document, folders, output_folder, screen)
        lines, output = read_document(read_program, saved, program)
        symbols = sorted(line.split()[1] for line in lines if line.startswith("symbol "))
        if symbols != sorted(guids):
            fail("the saved document holds %s, not %s" % (symbols, marks), output)
        reopened(program, saved, folders, screen, area, pixels)
        screen.close()


def main():
    run_path(military_path, [ARROW_GUID, ASSEMBLY_GUID], "the arrow and the assembly area")
    print("PASS: an arrow drawn from the tools column and an assembly area added from the "
          "resource library dock, reshaped by their points, the tip's drag undone, saved and "
          "shown again with the same pixels")


if __name__ == "__main__":
    main()
