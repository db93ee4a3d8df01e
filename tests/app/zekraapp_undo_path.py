#!/usr/bin/env python3
"""End-to-end path of the undo history on the real program, driven by X input as a new user
would:

1. ZekraApp started on a document with three rectangles; Ctrl+N and Enter make an empty page;
2. the rectangle creator of the tools column and a drag draw a rectangle, the ellipse creator
   beside it and a drag an ellipse (four steps with the two below);
3. "布局" -> "水平翻转" mirrors the ellipse; with the strip's size lock opened, a width typed
   into its "宽度" field and Enter widens it, keeping its height;
4. Ctrl+Z with the field still focused narrows the ellipse on the page (the document steps
   back, not the field's text alone), and Ctrl+Y widens it again;
5. the "编辑" menu's undo entry names the step: its label is as long as "撤销：修改宽度" (seven
   characters, against the two of the grey "重做" below it);
6. "窗口" -> "历史记录" shows the history panel in the right dock with the last of its five
   rows ("初始状态" and the four steps) highlighted; clicks on its rows jump back to the
   rectangle alone, to the empty page, to both shapes and to the end, and the page follows;
7. undo four times (Ctrl+Z twice, "编辑" -> undo twice) leaves the page empty, and the undo
   entry then reads two characters and is grey;
8. "编辑" -> "首选项…" opens the preferences; a step count typed into "撤销步数" and Enter close
   them; Ctrl+Q ends the program at once (every step undone, nothing is unsaved), and the
   settings file keeps the step count.
Screenshots into OUTPUT_FOLDER: "undo_edit_menu.png" (the Edit menu of step 5),
"undo_history_panel.png" (the window with the panel), "undo_window_menu.png" (the Window
menu), "undo_empty_page.png" (step 7), "undo_preferences.png" (the dialog),
"undo_failed.png" when a step fails.

Usage: zekraapp_undo_path.py PROGRAM MAKE_DOCUMENT OUTPUT_FOLDER
Runs on the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is
bounded; the program is killed if it outlives them.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STATUS_BAR_HEIGHT, STEP_TIMEOUT, arguments, click_menu_entry, colour_box, colour_count,
    document_session, fail, keys_to, other_windows, picture_changed, save_screenshot, start, steady,
    wait_for, wait_opened, window_box, window_opened)
from zekraapp_military_path import DOCK_WIDTH, choose_creator, empty_page  # noqa: E402

# The fill of a new shape.
SHAPE_FILL = (128, 200, 200)
# The ellipse creator: beside the rectangle creator in the tools column, 50 pixels a button.
ELLIPSE_BUTTON = (50, 0)
# The menu titles in the title bar, from the main window's top left corner.
EDIT_TITLE = (131, 11)
LAYOUT_TITLE = (189, 11)
WINDOW_TITLE = (477, 11)
# Entries of the menus, counted among the labels shown (separators are no entries).
UNDO_ENTRY, REDO_ENTRY = 0, 1
MIRROR_ENTRY = 6     # "水平翻转" in "布局"
HISTORY_ENTRY = 11   # "历史记录" in "窗口"
# The property strip's "宽度" field while one shape is selected and the lock that keeps the
# height in proportion (closed at first), from the main window's top left corner, and the
# width typed into it (pixels; the ellipse is drawn about 170 wide).
WIDTH_FIELD = (420, 76)
SIZE_LOCK = (585, 91)
TYPED_WIDTH = "320"
# A menu label's pixels are darker than this; a label drawn grey (a disabled entry, at half
# opacity) has none darker than GREY_LABEL, an enabled one has.
INK = 190
GREY_LABEL = 80
# The last label of a menu ends less than this many pixels above the menu's bottom edge.
MENU_FOOT = 20
# The number of undo steps set in the preferences.
UNDO_LIMIT = "250"
# The history panel's highlighted row and the height of its rows.
HIGHLIGHT = (165, 165, 165)
ROW_HEIGHT = 24


class Path:
    """The running program and what the steps share."""

    def __init__(self, app, main, screen, output_folder, centre, page):
        self.app, self.main, self.screen = app, main, screen
        self.output_folder, self.centre, self.page = output_folder, centre, page

    def fail(self, message):
        save_screenshot(self.screen, self.output_folder, "undo_failed.png")
        fail(message, self.app.end())

    def at(self, offset):
        return (self.main[1] + offset[0], self.main[2] + offset[1])

    def shape_pixels(self):
        """The pixels of the shapes' fill on the page, every second one each way."""
        return colour_count(self.screen, self.page, SHAPE_FILL, 6, 2)

    def page_shows(self, what, condition, expected=None):
        """Waits until the page holds still with a count of the shapes' pixels that satisfies
        condition; gives the count. expected, when given, is named in the failure."""
        def measure():
            count = self.shape_pixels()
            return count + 1 if condition(count) else None
        found = steady(measure, self.app)
        if found is None:
            self.fail("the page does not show %s (%d fill pixels%s)"
                      % (what, self.shape_pixels(),
                         "" if expected is None else ", %d expected" % expected))
        print("page: %s, %d fill pixels" % (what, found - 1), flush=True)
        return found - 1

    def ellipse_box(self):
        """The bounding box (left, top, right, bottom) of the shapes' fill right of the
        rectangle: the ellipse's."""
        area = (self.centre[0] - 60, self.page[1], self.page[2], self.page[3])
        box = colour_box(self.screen, None, area, SHAPE_FILL, 6)
        if box is None:
            self.fail("the page shows no ellipse")
        return box

    def open_menu(self, title):
        """Clicks a menu title; gives the menu's window once it is drawn."""
        screen = self.screen
        screen.focus(self.main[0])
        beneath = screen.pixels()
        screen.click(*self.at(title))
        menu = wait_opened(screen, self.app, lambda: other_windows(screen, self.app, self.main),
                           STEP_TIMEOUT, beneath)
        if not menu:
            self.fail("a click on the menu title at %s opened no menu" % (title,))
        # The labels are read from the menu's own picture, not from the main window's pixels
        # that it shows until its first frame.
        drawn = window_opened(screen, self.app, menu[0][0], menu[1])
        if drawn is None:
            self.fail("the menu did not settle on the screen")
        return drawn

    def close_menu(self):
        self.screen.key("Escape")
        if not wait_for(lambda: not other_windows(self.screen, self.app, self.main),
                        STEP_TIMEOUT, self.app):
            self.fail("Escape did not close the menu")

    def labels(self, menu):
        """The labels of an open menu, top to bottom, as (top, bottom, left, right, darkest):
        bands of rows with dark pixels, the label being the first run of them from the left
        (the shortcut stands apart at the right); the separators, lines across the menu, are
        left out."""
        screen = self.screen
        left, top, width, height = window_box(menu)
        data = screen.grab((left, top, width, height))
        inked = []
        for y in range(2, height - 2):
            row = data[y * width * 4:(y + 1) * width * 4]
            xs = [x for x in range(4, width - 4)
                  if max(row[x * 4], row[x * 4 + 1], row[x * 4 + 2]) < INK]
            darkest = min((max(row[x * 4:x * 4 + 3]) for x in xs), default=255)
            inked.append((y, xs, darkest))
        bands, current = [], None
        for y, xs, darkest in inked:
            if not xs:
                continue
            if current and y - current["bottom"] <= 5:
                current["bottom"] = y
                current["xs"].update(xs)
                current["darkest"] = min(current["darkest"], darkest)
            else:
                current = {"top": y, "bottom": y, "xs": set(xs), "darkest": darkest}
                bands.append(current)
        found = []
        for band in bands:
            xs = sorted(band["xs"])
            # A separator (or the frame's edge) is a line across the menu.
            if band["bottom"] - band["top"] <= 2 and len(xs) > width * 0.6:
                continue
            end = xs[0]
            for x in xs[1:]:
                if x - end > 25:
                    break
                end = x
            found.append((top + band["top"], top + band["bottom"], left + xs[0], left + end,
                          band["darkest"]))
        return found

    def labels_showing(self, menu, condition):
        """The labels of an open menu once condition(labels) holds, or as they are when the
        deadline passes: a menu may show its first steady picture before its entries have taken
        the history's state on a loaded machine."""
        seen = []

        def look():
            seen[:] = [self.labels(menu)]
            return condition(seen[0])
        wait_for(look, STEP_TIMEOUT, self.app)
        return seen[0] if seen else self.labels(menu)

    def choose(self, title, name, place):
        """Opens the menu of title and clicks its entry name at place(menu), an (x, y) on the
        screen, once the menu shows that entry hovered; gives the screen before the click."""
        menu = self.open_menu(title)
        x, y = place(menu)
        beneath = click_menu_entry(self.screen, self.app, menu, x, y)
        if not beneath:
            self.fail("the menu did not show \"%s\" under the pointer" % name)
        return beneath

    def click_entry(self, title, entry, name):
        """Opens the menu of title and clicks its entry-th label."""
        seen = []

        def place(menu):
            labels = self.labels_showing(menu, lambda labels: len(labels) > entry and
                                         labels[entry][4] <= GREY_LABEL)
            if len(labels) <= entry:
                self.fail("the menu shows %d entries, not the entry \"%s\""
                          % (len(labels), name))
            seen[:] = [labels[entry]]
            return seen[0][2] + 10, (seen[0][0] + seen[0][1]) // 2
        self.choose(title, name, place)
        if not wait_for(lambda: not other_windows(self.screen, self.app, self.main),
                        STEP_TIMEOUT, self.app):
            self.fail("the menu stayed open after a click on \"%s\" (its label's darkest pixel "
                      "%d)" % (name, seen[0][4]))

    def highlighted_row(self):
        """The centre height of the history panel's highlighted row, or None."""
        right = self.main[1] + self.main[3]
        area = (right - DOCK_WIDTH + 5, self.page[1] - 40, right - 12,
                self.main[2] + self.main[4] - STATUS_BAR_HEIGHT)
        rows = [y for y in range(area[1], area[3])
                if colour_count(self.screen, (area[0], y, area[2], y + 1), HIGHLIGHT) > 150]
        return (rows[0] + rows[-1]) // 2 if rows and rows[-1] - rows[0] < ROW_HEIGHT + 2 \
            else None


def draw_shapes(path, centre):
    """Step 2: the rectangle, then the ellipse; gives the pixel counts with the rectangle and
    with both."""
    screen = path.screen
    page = path.page

    def reaches(area, end, what):
        # A loaded program may hold a frame of the drag's preview short of its end long enough
        # to look still: the shape is counted once its fill reaches the pointer's last place.
        def look():
            box = colour_box(screen, None, area, SHAPE_FILL, 6)
            return box and abs(box[2] - end[0]) <= 3 and abs(box[3] - end[1]) <= 3
        if not wait_for(look, STEP_TIMEOUT, path.app):
            path.fail("%s does not reach the end of its drag at %s" % (what, end))
    choose_creator(screen, path.app, path.main, (0, 0))
    end = (centre[0] - 100, centre[1] + 20)
    screen.drag((centre[0] - 250, centre[1] - 100), end)
    reaches((page[0], page[1], centre[0] - 60, page[3]), end, "the drawn rectangle")
    rectangle = path.page_shows("the drawn rectangle", lambda count: count > 2000)
    choose_creator(screen, path.app, path.main, ELLIPSE_BUTTON)
    end = (centre[0] + 200, centre[1] + 40)
    screen.drag((centre[0] + 50, centre[1] - 80), end)
    reaches((centre[0] - 60, page[1], page[2], page[3]), end, "the drawn ellipse")
    both = path.page_shows("the drawn ellipse beside the rectangle",
                           lambda count: count > rectangle * 1.4)
    # An ellipse leaves the corners of its box empty.
    corner = (centre[0] + 55, centre[1] - 75, centre[0] + 65, centre[1] - 65)
    if colour_count(screen, corner, SHAPE_FILL, 6) > 10:
        path.fail("the second creator drew no ellipse: the corner of its box is filled")
    return rectangle, both


def mirror_and_widen(path, both):
    """Steps 3 and 4; gives the pixel count with the widened ellipse."""
    path.click_entry(LAYOUT_TITLE, MIRROR_ENTRY, "水平翻转")
    # A mirrored ellipse covers what it covered.
    path.page_shows("the mirrored ellipse", lambda count: abs(count - both) < both * 0.03, both)
    screen = path.screen
    # The lock opened, the typed width changes the width alone.
    lock = path.at(SIZE_LOCK)
    lock_box = (lock[0] - 12, lock[1] - 11, 24, 22)
    before = screen.grab(lock_box)
    screen.click(*lock)
    if picture_changed(screen, lock_box, before, path.app) is None:
        path.fail("a click on the size lock did not open it")
    narrow = path.ellipse_box()
    screen.click(*path.at(WIDTH_FIELD))
    screen.key("a", ["Control_L"])
    screen.type_text(TYPED_WIDTH)
    screen.key("Return")
    wide = path.page_shows("the widened ellipse", lambda count: count > both * 1.2)
    widened = path.ellipse_box()
    if abs((widened[3] - widened[1]) - (narrow[3] - narrow[1])) > 2:
        path.fail("the typed width changed the ellipse's height as well: %s, was %s"
                  % (widened, narrow))
    # The field keeps the focus: Ctrl+Z steps the document back, Ctrl+Y forward again.
    screen.key("z", ["Control_L"])
    path.page_shows("the ellipse narrow again after Ctrl+Z in the width field",
                    lambda count: abs(count - both) < both * 0.03)
    screen.key("y", ["Control_L"])
    return path.page_shows("the ellipse wide again after Ctrl+Y in the width field",
                           lambda count: abs(count - wide) < wide * 0.03)


def edit_menu_names_the_width(path):
    """Step 5."""
    menu = path.open_menu(EDIT_TITLE)
    labels = path.labels_showing(menu, lambda labels: len(labels) > REDO_ENTRY and
                                 labels[UNDO_ENTRY][4] <= GREY_LABEL < labels[REDO_ENTRY][4])
    save_screenshot(path.screen, path.output_folder, "undo_edit_menu.png")
    if len(labels) <= REDO_ENTRY:
        path.fail("the edit menu shows %d entries" % len(labels))
    undo, redo = labels[UNDO_ENTRY], labels[REDO_ENTRY]
    undo_width, redo_width = undo[3] - undo[2], redo[3] - redo[2]
    if undo[4] > GREY_LABEL or redo[4] <= GREY_LABEL:
        path.fail("the undo entry should be on and the redo entry grey (darkest %d and %d)"
                  % (undo[4], redo[4]))
    # "撤销：修改宽度" against "重做": seven characters against two.
    if not 3.0 * redo_width < undo_width < 4.5 * redo_width:
        path.fail("the undo entry's label is %d pixels wide against %d of \"重做\": it does "
                  "not read \"撤销：修改宽度\"" % (undo_width, redo_width))
    path.close_menu()
    return undo_width


def history_panel_jumps(path, rectangle, both, wide):
    """Step 6."""
    path.open_menu(WINDOW_TITLE)
    save_screenshot(path.screen, path.output_folder, "undo_window_menu.png")
    path.close_menu()
    path.click_entry(WINDOW_TITLE, HISTORY_ENTRY, "历史记录")
    last = wait_for(path.highlighted_row, STEP_TIMEOUT, path.app)
    if last is None:
        path.fail("the history panel shows no highlighted row")
    # The page view narrows for the dock: the counts are taken anew.
    shown = path.page_shows("the widened ellipse beside the panel", lambda count: count > 0)
    # The rows are placed from the highlighted one once the dock has its final layout: the
    # first frames of a freshly opened dock may still move the list.
    seen = [None]

    def same_twice():
        row, before = path.highlighted_row(), seen[0]
        seen[0] = row
        return row if row is not None and row == before else None
    last = wait_for(same_twice, STEP_TIMEOUT, path.app)
    if last is None:
        path.fail("the history panel's highlighted row does not hold still")
    save_screenshot(path.screen, path.output_folder, "undo_history_panel.png")
    right = path.main[1] + path.main[3]
    row_x = right - DOCK_WIDTH + 60
    # Row k stands for the state after k steps; the last row, four steps, is highlighted.
    first = last - 4 * ROW_HEIGHT
    scale = shown / wide
    jumps = [(1, "the rectangle alone", rectangle * scale),
             (0, "the empty page", 0),
             (2, "both shapes, the ellipse narrow", both * scale),
             (4, "the widened ellipse", shown)]
    for row, what, expected in jumps:
        centre = first + row * ROW_HEIGHT
        path.screen.click(row_x, centre)
        if wait_for(lambda: abs((path.highlighted_row() or -99) - centre) <= 3, STEP_TIMEOUT,
                    path.app) is None:
            path.fail("a click on history row %d did not highlight it" % row)
        path.page_shows(what, lambda count: abs(count - expected) <= max(40, expected * 0.04),
                        expected)


def undo_four_times(path, undo_width):
    """Step 7."""
    screen = path.screen
    for _ in range(2):
        keys_to(screen, path.main[0], "z", ["Control_L"])
    path.page_shows("the rectangle alone after two undos", lambda count: count > 1000)
    for _ in range(2):
        path.click_entry(EDIT_TITLE, UNDO_ENTRY, "撤销")
    path.page_shows("the empty page after four undos", lambda count: count < 40)
    save_screenshot(screen, path.output_folder, "undo_empty_page.png")
    menu = path.open_menu(EDIT_TITLE)
    undo = path.labels_showing(menu, lambda labels: len(labels) > UNDO_ENTRY and
                               labels[UNDO_ENTRY][4] > GREY_LABEL)[UNDO_ENTRY]
    if undo[4] <= GREY_LABEL:
        path.fail("the undo entry is not grey with nothing left to undo")
    if undo[3] - undo[2] > undo_width * 0.45:
        path.fail("the undo entry's label is %d pixels wide: it does not read \"撤销\" alone"
                  % (undo[3] - undo[2]))
    path.close_menu()


def set_undo_limit(path):
    """Step 8: "编辑" -> "首选项…", a typed step count and Enter."""
    screen = path.screen

    def place(menu):
        # "首选项…" is the menu's last entry, enabled, with its label just above the menu's
        # bottom edge; a grey or higher last label is no picture of the whole menu.
        bottom = menu[2] + menu[4]

        def whole(labels):
            return labels and labels[-1][4] <= GREY_LABEL and bottom - labels[-1][1] < MENU_FOOT
        labels = path.labels_showing(menu, whole)
        if not whole(labels):
            path.fail("the edit menu does not show \"首选项…\" as its last entry")
        last = labels[-1]
        return last[2] + 10, (last[0] + last[1]) // 2
    beneath = path.choose(EDIT_TITLE, "首选项…", place)
    dialog = wait_opened(screen, path.app,
                         lambda: [w for w in other_windows(screen, path.app, path.main)
                                  if w[3] > 300], STEP_TIMEOUT, beneath)
    if not dialog:
        path.fail("\"首选项…\" opened no dialog")
    dialog = window_opened(screen, path.app, dialog[0][0], dialog[1])
    if dialog is None:
        path.fail("the preferences dialog did not settle on the screen")
    save_screenshot(screen, path.output_folder, "undo_preferences.png", window_box(dialog))
    # The step count's box holds the focus.
    screen.focus(dialog[0])
    screen.key("a", ["Control_L"])
    screen.type_text(UNDO_LIMIT)
    screen.key("Return")
    if not wait_for(lambda: not other_windows(screen, path.app, path.main), STEP_TIMEOUT,
                    path.app):
        path.fail("Enter did not close the preferences dialog")


def settings_hold_the_limit():
    """The program's settings file holds the step count typed in step 8."""
    config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.environ["HOME"], ".config")
    settings = os.path.join(config, "Zekra", "Kestrow.conf")
    try:
        with open(settings, encoding="utf-8") as source:
            text = source.read()
    except OSError as problem:
        fail("the settings file could not be read: %s" % problem)
    if "undoLimit=" + UNDO_LIMIT not in text:
        fail("the settings do not keep the step count %s typed in the preferences:\n%s"
             % (UNDO_LIMIT, text))


def main():
    program, make_program, output_folder = arguments(["PROGRAM", "MAKE_DOCUMENT",
                                                      "OUTPUT_FOLDER"])
    with document_session(make_program, output_folder) as (folders, document, screen):
        app, main_window = start(program, folders, "undo", screen, document)
        with app:
            main_window, centre, page = empty_page(screen, app, main_window)
            # The page left of where the right dock opens.
            right = main_window[1] + main_window[3]
            page = (page[0], page[1], min(page[2], right - DOCK_WIDTH - 10), page[3])
            path = Path(app, main_window, screen, output_folder, centre, page)
            rectangle, both = draw_shapes(path, centre)
            wide = mirror_and_widen(path, both)
            undo_width = edit_menu_names_the_width(path)
            history_panel_jumps(path, rectangle, both, wide)
            undo_four_times(path, undo_width)
            set_undo_limit(path)
            # Back at the new page's state, nothing is left unsaved: Ctrl+Q ends at once.
            keys_to(screen, main_window[0], "q", ["Control_L"])
        app.wait_exit("Ctrl+Q on the page with every step undone")
        settings_hold_the_limit()
    print("PASS: a rectangle and an ellipse drawn, mirrored from the Layout menu and widened "
          "in the width field; Ctrl+Z and Ctrl+Y there stepped the page; the Edit menu named "
          "the width step; the history panel jumped back and forth; four undos emptied the "
          "page and turned the undo entry grey; the preferences kept the step count")


if __name__ == "__main__":
    main()
