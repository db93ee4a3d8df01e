#!/usr/bin/env python3
"""End-to-end path of a picture placed, framed and resized on the real program, driven by X
input as a user would:

1. ZekraApp started on a document with three rectangles (and a copy of the shipped resource
   library, which holds the photo frames) shows it; Ctrl+N and Enter make an empty page;
2. the picture creator of the tools column is clicked, a click on the page gives the place and
   the file dialog takes the typed path of a blue picture: the picture shows with its top-left
   corner at the clicked point, selected, and the selection box (the handles drawn around it)
   lies on the picture, not elsewhere on the page;
3. the frame box of the property strip opens the frame list and a click on its first frame
   applies it: the picture's pixels stay where they were, a border is drawn around them;
4. the selection's bottom-right handle dragged 60 px right and 45 px down makes the picture
   larger, and the border is drawn around the new size at once;
5. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program; the file opens
   again on the core with one picture symbol.
The screens of steps 2 to 4 are saved as PNG files into OUTPUT_FOLDER.

Usage: zekraapp_placement_path.py PROGRAM MAKE_DOCUMENT READ_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); READ_DOCUMENT opens a
document and lists its symbols (zekra_read_document). Runs on the X display named by DISPLAY
(the tests' Xvfb, no window manager). Every wait is bounded; the program is killed if it
outlives them.
"""
import os
import struct
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, TIMEOUT, area_box, arguments, choose_tool, colour_box, decoration_boxes,
    fail, file_state, keys_to, main_window, make_document, near_box, new_document_by_keys,
    other_windows, picture_changed, read_document, red_box, save_screenshot, save_through_dialog,
    shipped_resources_copy, start, startup_mask_over, wait_for, wait_settled, window_box,
    window_opened)
from zekraapp_new_document_path import rectangle_creator  # noqa: E402

PICTURE_GUID = "4506ffff-c4aa-4859-944d-33c3dcecce1c"
DOCUMENT_NAME = "framed picture"
# The picture file: a plain blue, far from the page's white and from the frames' colours.
PICTURE_SIZE = (160, 120)
PICTURE_COLOUR = (40, 90, 230)
# The creator buttons stand in two columns of 50-pixel buttons, in the library's order: the
# picture creator is the tenth, right of the ninth, four rows below the rectangle creator.
PICTURE_BUTTON = (50, 4 * 50)
# The frame list's first frame, from the list window's top left corner: below the bubble's
# 10-pixel arrow, its border and the 30-pixel category title, the first 135 x 110 cell, and
# a point in its middle.
FIRST_CELL = (1, 10 + 1 + 30, 135, 110)
FIRST_FRAME = (1 + 67, 10 + 1 + 30 + 50)
# How far the selection box's handles reach past the box they surround, and its rotation
# knob above it.
HANDLE_REACH = 8
KNOB_REACH = 24
# A document's file starts with a 16-digit hexadecimal field: 0 while it holds the document
# alone, 1 once the stage previews, written after the save returns, are stored in it too.
PREVIEWS_STORED = b"%016x" % 1
# The file dialog's file list, from the dialog's top left corner: right of the side bar and
# below the column titles, 250 x 50 pixels of its first rows (white while nothing is listed,
# the names in dark text once the folder is).
FILE_LIST = (100, 70, 250, 50)


def save_finished(path, before=None):
    """Whether the save of the document at path has finished: the file holds the stage
    previews, the last thing a save writes, and it is another write than before (file_state
    of the file before the save) when that is given."""
    state = file_state(path)
    if state is None or (before is not None and state == before):
        return False
    try:
        with open(path, "rb") as document:
            return document.read(len(PREVIEWS_STORED)) == PREVIEWS_STORED
    except OSError:
        return False


def wait_save_finished(app, path, before=None, timeout=STEP_TIMEOUT):
    """Waits until save_finished(path, before); fails when timeout seconds pass first."""
    if not wait_for(lambda: save_finished(path, before), timeout, app):
        fail("the save of \"%s\" did not finish (no stage previews stored in it)" % path,
             app.end())


def file_list_shown(screen, dialog):
    """Whether the file dialog (window, x, y, width, height) lists its folder: its file list
    shows dark text."""
    left, top, width, height = FILE_LIST
    data = screen.grab((dialog[1] + left, dialog[2] + top, width, height))
    return any(max(data[i:i + 3]) < 128 for i in range(0, len(data), 4))


def wait_file_dialog(screen, app, dialog, before, what):
    """Waits until the file dialog (window, x, y, width, height) that opened over before (the
    whole screen before the step, Screen.pixels) is drawn and lists its folder: its name field
    takes the keys typed after that. what names the dialog in messages."""
    if not window_opened(screen, app, dialog, before):
        fail("%s was not drawn" % what, app.end())
    if not wait_for(lambda: file_list_shown(screen, dialog), STEP_TIMEOUT, app):
        fail("%s does not list its folder" % what, app.end())


def write_picture(path):
    """A PICTURE_SIZE PNG of PICTURE_COLOUR."""
    width, height = PICTURE_SIZE
    row = b"\x00" + bytes(PICTURE_COLOUR) * width

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(row * height, 6)) + chunk(b"IEND", b""))


def changed_box(screen, before, after, area):
    """Bounding box of the pixels that differ between two screens inside area, or None."""
    left, top, right, bottom = area
    found = None
    for y in range(top, bottom):
        row = y * screen.width * 4
        if before[row + left * 4:row + right * 4] == after[row + left * 4:row + right * 4]:
            continue
        xs = [x for x in range(left, right)
              if screen.pixel(before, x, y) != screen.pixel(after, x, y)]
        found = (min(xs[0], found[0]), found[1], max(xs[-1], found[2]), y) if found else \
            (xs[0], y, xs[-1], y)
    return found


def grown(box, margin, screen):
    return (max(0, box[0] - margin), max(0, box[1] - margin),
            min(screen.width, box[2] + margin + 1), min(screen.height, box[3] + margin + 1))


def placement_path(program, document, picture, folders, output_folder, screen):
    """Steps 1 to 5; gives the saved file."""
    resources = shipped_resources_copy(program, folders, "placement")
    app, main = start(program, folders, "placement", screen, document, resources=resources)
    with app:
        if not wait_for(lambda: red_box(screen), TIMEOUT, app):
            fail("the document's page did not show its red rectangle", app.end())
        startup_mask_over(app)
        main = main_window(screen, app) or main

        # 1: Ctrl+N, Enter.
        new_document_by_keys(screen, app, main)

        # 2: the picture creator, a click on the page, the file typed into the dialog.
        rectangle = rectangle_creator(screen, main)
        if rectangle is None:
            fail("the creator buttons were not found", app.end())
        button = (rectangle[0] + PICTURE_BUTTON[0], rectangle[1] + PICTURE_BUTTON[1])
        if not choose_tool(screen, app, main, button):
            fail("the picture creator's button did not choose its tool", app.end())
        centre = (main[1] + main[3] // 2, main[2] + main[4] // 2)
        place = (centre[0] - 150, centre[1] - 100)
        before = screen.pixels()
        screen.click(*place)
        files = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
        if not files:
            fail("the click on the page opened no file dialog", app.end())
        wait_file_dialog(screen, app, files[0], before, "the picture's file dialog")
        screen.focus(files[0][0])
        # The dialog starts in the program's folder, which holds the picture.
        for char in os.path.basename(picture):
            screen.key("period" if char == "." else char)
        screen.key("Return")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Enter did not close the file dialog", app.end())
        page = (main[1] + 110, main[2] + 150, main[1] + main[3], main[2] + main[4] - 40)
        drawn = wait_for(lambda: colour_box(screen, screen.pixels(), page, PICTURE_COLOUR),
                         STEP_TIMEOUT, app)
        if not drawn:
            fail("the picked picture did not show on the page", app.end())
        # The selection and the property strip follow the new picture: its frame box shows,
        # and the window holds still with the selection box drawn.
        if not wait_for(lambda: len(decoration_boxes(screen, main)) >= 2, STEP_TIMEOUT, app):
            fail("the new picture did not show its frame box in the property strip", app.end())
        if not wait_settled(screen, window_box(main), app):
            fail("the window did not hold still with the new picture selected", app.end())
        drawn = colour_box(screen, screen.pixels(), page, PICTURE_COLOUR)
        if abs(drawn[0] - place[0]) > 2 or abs(drawn[1] - place[1]) > 2:
            fail("the picture was drawn at %s, not at the clicked point %s" % (drawn, place),
                 app.end())
        selected = screen.pixels()
        save_screenshot(screen, output_folder, "placement_picture_selected.png")
        # The selection box: what a click on empty page takes away around the picture (the
        # rest of the window changes too: the property strip and the layout toolbar).
        empty = (place[0] - 60, drawn[3] + 80)
        around = area_box(grown(drawn, 40, screen))
        screen.click(*empty)
        if not picture_changed(screen, around, screen.cut(selected, around), app):
            fail("a click on the empty page did not take the selection box away", app.end())
        unselected = screen.pixels()
        box = changed_box(screen, unselected, selected, grown(drawn, 40, screen))
        if box is None or not (near_box(box[0::2], drawn[0::2], HANDLE_REACH) and
                               abs(box[3] - drawn[3]) <= HANDLE_REACH and
                               drawn[1] - KNOB_REACH <= box[1] <= drawn[1]):
            fail("the selection box %s does not lie on the picture %s" % (box, drawn), app.end())

        # 3: the frame list's first frame.
        screen.click((drawn[0] + drawn[2]) // 2, (drawn[1] + drawn[3]) // 2)
        boxes = wait_for(lambda: [b for b in [decoration_boxes(screen, main)] if len(b) >= 2],
                         STEP_TIMEOUT, app)
        if not boxes:
            fail("selecting the picture showed no frame box in the property strip", app.end())
        # The picture as it is selected, unframed: the selection box drawn around it.
        if not wait_settled(screen, window_box(main), app):
            fail("the window did not hold still with the picture selected", app.end())
        frame_box = boxes[0][-1]
        before_frame = screen.pixels()
        screen.click((frame_box[0] + frame_box[2]) // 2, frame_box[1] + 30)
        bubble = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
        if not bubble:
            fail("the frame box opened no frame list", app.end())
        bubble = bubble[0]
        # The list is drawn with its frames' pictures, its first cell among them.
        if not window_opened(screen, app, bubble, before_frame):
            fail("the frame list was not drawn", app.end())
        first_cell = (bubble[1] + FIRST_CELL[0], bubble[2] + FIRST_CELL[1]) + FIRST_CELL[2:]
        if not picture_changed(screen, first_cell, screen.cut(before_frame, first_cell), app):
            fail("the frame list's first frame did not show", app.end())
        area = grown(drawn, 60, screen)
        unframed = screen.grab(area_box(area))
        screen.click(bubble[1] + FIRST_FRAME[0], bubble[2] + FIRST_FRAME[1])
        # The frame is drawn around the picture before the list is closed.
        if not picture_changed(screen, area_box(area), unframed, app):
            fail("the first frame of the list was not drawn around the picture", app.end())
        screen.key("Escape")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("the frame list stayed open", app.end())
        framed_box = wait_for(lambda: changed_box(screen, before_frame, screen.pixels(), area),
                              STEP_TIMEOUT, app)
        if not wait_settled(screen, area_box(area), app):
            fail("the framed picture did not hold still", app.end())
        framed = screen.pixels()
        save_screenshot(screen, output_folder, "placement_picture_framed.png")
        # The border may lie over the picture's rim; the rest of it stays where it was.
        shown = colour_box(screen, framed, page, PICTURE_COLOUR)
        if shown is None or not (drawn[0] <= shown[0] <= drawn[0] + 4 and
                                 drawn[1] <= shown[1] <= drawn[1] + 4 and
                                 drawn[2] - 4 <= shown[2] <= drawn[2] and
                                 drawn[3] - 4 <= shown[3] <= drawn[3]):
            fail("the frame moved the picture from %s to %s" % (drawn, shown), app.end())
        framed_box = changed_box(screen, before_frame, framed, area)
        if framed_box is None or not (framed_box[0] < drawn[0] - 4 and
                                      framed_box[2] > drawn[2] + 4):
            fail("no frame was drawn around the picture %s (changed %s)" % (drawn, framed_box),
                 app.end())
        border = (shown[0] - framed_box[0], framed_box[2] - shown[2])

        # 4: the bottom-right handle dragged.
        screen.drag((drawn[2] + 1, drawn[3] + 1), (drawn[2] + 61, drawn[3] + 46))

        def larger():
            now = colour_box(screen, screen.pixels(), page, PICTURE_COLOUR)
            return now if now and now[2] > shown[2] + 40 and now[3] > shown[3] + 30 else None

        # The picture is drawn larger, and then holds still with its frame (what follows
        # checks both).
        reach = area_box(grown((drawn[0], drawn[1], drawn[2] + 61, drawn[3] + 46), 60, screen))
        if wait_for(larger, STEP_TIMEOUT, app) and not wait_settled(screen, reach, app):
            fail("the resized picture did not hold still", app.end())
        # (Measured as the frame shows it: its border over the rim, as before.)
        resized = colour_box(screen, screen.pixels(), page, PICTURE_COLOUR)
        if resized is None or not (resized[2] > shown[2] + 40 and resized[3] > shown[3] + 30):
            fail("dragging the handle did not resize the picture %s (now %s)"
                 % (drawn, resized), app.end())
        around = area_box(grown(resized, 60, screen))
        selected = screen.grab(around)
        screen.click(*empty)
        if not picture_changed(screen, around, selected, app):
            fail("a click on the empty page did not take the selection box away", app.end())
        after = screen.pixels()
        save_screenshot(screen, output_folder, "placement_picture_resized.png")
        ring = changed_box(screen, before_frame, after, grown(resized, 60, screen))
        if not near_box(ring, (resized[0] - border[0], ring[1] if ring else 0,
                               resized[2] + border[1], ring[3] if ring else 0), 2):
            fail("the frame %s does not follow the resized picture %s" % (ring, resized),
                 app.end())

        # 5: Ctrl+S, a typed name, Enter; Ctrl+Q once the save has finished.
        saved = save_through_dialog(screen, app, main, folders, DOCUMENT_NAME, ["Control_L"],
                                    "Ctrl+S")
        wait_save_finished(app, saved)
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")
    return saved


def main():
    program, make_program, read_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "READ_DOCUMENT", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        picture = os.path.join(folders, "blue.png")
        write_picture(picture)
        screen = Screen()
        saved = placement_path(program, document, picture, folders, output_folder, screen)
        screen.close()
        lines, output = read_document(read_program, saved, program)
        symbols = [line.split()[1] for line in lines if line.startswith("symbol ")]
        if symbols != [PICTURE_GUID]:
            fail("the saved document holds %s, not one picture" % symbols, output)
    print("PASS: picture placed where clicked with its selection box on it, framed in place, "
          "resized with its frame following, saved and reopened with one picture")


if __name__ == "__main__":
    main()
