#!/usr/bin/env python3
"""End-to-end path of a new document on the real program, driven by X input as a user would:

1. ZekraApp started without a document shows the welcome dialog, shrunk to the test screen
   with its close cross on it; the user clicks the cross; the window manager's close request
   then ends the program with exit code 0. Without a document every command is off, so the new document is made from
   an open one:
2. ZekraApp started on a document with three rectangles shows it; Ctrl+N opens the
   new-document dialog and Enter accepts it: the empty new page replaces the document;
3. the rectangle creator of the tools column is clicked and a drag on the page draws a
   rectangle;
4. with the rectangle selected (the layout toolbar shown) a click on the "文件" title opens
   the File menu, and the screen is saved as a PNG into OUTPUT_FOLDER; Escape closes it;
5. Ctrl+S opens the save file dialog, the user types a name and presses Enter: the document
   is saved under that name with the ".zis" suffix;
6. Ctrl+Q ends the program with exit code 0;
7. the saved file opens again on the core with one symbol, of the rectangle template.

Usage: zekraapp_new_document_path.py PROGRAM MAKE_DOCUMENT READ_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); READ_DOCUMENT opens a
document and lists its symbols (zekra_read_document). Runs on the X display named by DISPLAY
(the tests' Xvfb, no window manager, so the test gives a window the keyboard focus as a window
manager would). Every wait is bounded; the program is killed if it outlives them.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, TIMEOUT, WELCOME_CLOSE, arguments, choose_tool, colour_pattern, fail,
    keys_to, main_takes_mouse, make_document, other_windows, read_document, red_box, row_matches,
    save_screenshot, save_through_dialog, start, title_names, wait_for, wait_for_welcome,
    wait_opened, window_drawn, window_opened)
from zekraapp_e2e import new_document_by_keys  # noqa: E402

RECTANGLE_GUID = "D81B7313-B027-46CE-8C77-933B38A28ACF"
DOCUMENT_NAME = "drawn rectangle"
TOOLS_COLUMN_WIDTH = 102
# The fill colour of the shape icons of the shipped library's creators.
ICON_FILL = (128, 200, 200)
# The "文件" title in the title bar, from the main window's top left corner.
FILE_TITLE = (72, 11)


def threads_of(app):
    """The stacks of the running program's threads (gdb, when installed), or why not."""
    gdb = shutil.which("gdb")
    if gdb is None:
        return "(no gdb to show the program's threads)"
    try:
        listing = subprocess.run(
            [gdb, "-p", str(app.process.pid), "-batch", "-nx", "-ex", "thread apply all bt"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            timeout=STEP_TIMEOUT, check=False).stdout
    except subprocess.TimeoutExpired:
        return "(gdb did not list the program's threads in time)"
    return "--- the program's threads ---\n" + listing.decode("utf-8", "replace")


def welcome_then_close(program, folders, screen):
    """Step 1."""
    app, main = start(program, folders, "welcome", screen)
    with app:
        window, x, y, width, height = wait_for_welcome(screen, app)
        cross = (x + width + WELCOME_CLOSE[0], y + WELCOME_CLOSE[1])
        if not (0 <= cross[0] < screen.width and 0 <= cross[1] < screen.height):
            fail("the welcome dialog's close cross lies off the screen at %s" % (cross,),
                 app.end())
        screen.click(*cross)
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("the welcome dialog's close cross did not close it", app.end())
        screen.send_close_request(main[0])
    app.wait_exit("the close request")


def rectangle_creator(screen, main):
    """The centre of the rectangle creator button: the first creator of the tools column (at
    the left edge, under the title bar), whose icon is the topmost one filled in the
    library's shape colour in the column's left half."""
    data = screen.pixels()
    fill = colour_pattern(ICON_FILL)
    found = []
    for y in range(main[2] + 30, main[2] + main[4]):
        xs = row_matches(screen, data, y, main[1], main[1] + TOOLS_COLUMN_WIDTH // 2, fill)
        if xs:
            found.append((y, min(xs), max(xs)))
        elif found:
            break
    if len(found) < 10:
        return None
    return ((found[0][1] + found[0][2]) // 2, (found[0][0] + found[-1][0]) // 2)


def changed_pixels(before, after, screen, box):
    """How many pixels inside box (left, top, right, bottom) differ, counted every 2 px."""
    left, top, right, bottom = box
    count = 0
    for y in range(top, bottom, 2):
        row = y * screen.width * 4
        if before[row + left * 4:row + right * 4] == after[row + left * 4:row + right * 4]:
            continue
        count += sum(1 for x in range(left, right, 2)
                     if screen.pixel(before, x, y) != screen.pixel(after, x, y))
    return count


def draw_rectangle(screen, app, main):
    """Chooses the rectangle creator and drags a rectangle of 200 x 120 across the page's
    centre; fails the path unless the page shows it and the main window settles with it (the
    layout toolbar shows for the selected rectangle)."""
    creator = rectangle_creator(screen, main)
    if creator is None:
        fail("the rectangle creator button was not found", app.end())
    # The page view's cursor and tool change with the creator.
    if not choose_tool(screen, app, main, creator):
        fail("a click on the rectangle creator did not choose it", app.end())
    before = screen.pixels()
    centre = (main[1] + main[3] // 2, main[2] + main[4] // 2)
    area = (centre[0] - 160, centre[1] - 120, centre[0] + 160, centre[1] + 120)
    screen.drag((centre[0] - 100, centre[1] - 60), (centre[0] + 100, centre[1] + 60))
    if not wait_for(lambda: changed_pixels(before, screen.pixels(), screen, area) > 1000,
                    STEP_TIMEOUT, app):
        fail("the drag on the page drew no rectangle", app.end())
    if window_drawn(screen, app, main) is None:
        fail("the main window did not settle with the drawn rectangle", app.end())


def new_document_path(program, document, folders, output_folder, screen):
    """Steps 2 to 6; gives the saved file."""
    app, main = start(program, folders, "edited", screen, document)
    with app:
        if not wait_for(lambda: red_box(screen), TIMEOUT, app):
            # What the screen showed instead, and whether the program had ended or where its
            # threads stood, for the failure's reader.
            save_screenshot(screen, output_folder, "new_document_no_red_rectangle.png")
            if not app.running():
                fail("the program ended with code %d before its page showed the document's red "
                     "rectangle" % app.process.returncode, app.end())
            print(threads_of(app), file=sys.stderr)
            fail("the document's page did not show its red rectangle within %d s" % TIMEOUT,
                 app.end())
        main = main_takes_mouse(screen, app, main)

        # 2: Ctrl+N, Enter.
        new_document_by_keys(screen, app, main)

        # 3: the rectangle creator, then a drag on the page.
        draw_rectangle(screen, app, main)

        # 4: the File menu over the layout toolbar, on a screenshot.
        screen.focus(main[0])
        beneath = screen.pixels()
        screen.click(main[1] + FILE_TITLE[0], main[2] + FILE_TITLE[1])
        menu = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                           beneath)
        if not menu:
            fail("a click on the File title opened no menu", app.end())
        if window_opened(screen, app, menu[0][0], menu[1]) is None:
            fail("the File menu did not settle on the screen", app.end())
        save_screenshot(screen, output_folder, "new_document_file_menu.png")
        screen.key("Escape")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Escape did not close the File menu", app.end())

        # 5: Ctrl+S, a typed name, Enter.
        saved = save_through_dialog(screen, app, main, folders, DOCUMENT_NAME, ["Control_L"],
                                    "Ctrl+S")
        # The file appears before the save has finished; the title names it after that.
        if not title_names(screen, app, main, DOCUMENT_NAME):
            fail("the window's title did not name \"%s\" after the save" % DOCUMENT_NAME,
                 app.end())

        # 6: Ctrl+Q.
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")
    return saved


def main():
    program, make_program, read_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "READ_DOCUMENT", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        welcome_then_close(program, folders, screen)
        saved = new_document_path(program, document, folders, output_folder, screen)
        screen.close()

        # 7: the saved document opens again with the rectangle alone.
        lines, output = read_document(read_program, saved, program)
        symbols = [line.split()[1] for line in lines if line.startswith("symbol ")]
        if symbols != [RECTANGLE_GUID]:
            fail("the saved document holds %s, not one rectangle" % symbols, output)
    print("PASS: welcome closed, new document from Ctrl+N and Enter, rectangle drawn, saved "
          "as \"%s.zis\", clean exit on Ctrl+Q, reopened with one rectangle" % DOCUMENT_NAME)


if __name__ == "__main__":
    main()
