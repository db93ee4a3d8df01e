#!/usr/bin/env python3
"""End-to-end path of the pincer and the closed multi-head arrow on the real program, driven by
X input as a user would:

1. ZekraApp started on a document with three rectangles (and a copy of the shipped resource
   library, which holds the "军标" package) shows it; Ctrl+N and Enter make an empty page;
2. the pincer's button in the tools column and four clicks on the page (the two ends of its
   base, then its two tips) draw a pincer: its fill spans the clicked points;
3. the resource library dock (the status bar's switch) lists the "军标" package; a click on
   the closed multi-head arrow's thumbnail adds one in the middle of the view, selected; a drag
   of the joint handle between its first two heads, towards the heads, reshapes it, and Ctrl+Z
   puts the page back as it was before the drag; the dock is closed again;
4. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program; the file holds
   the two marks, and the program started on it shows them with the same pixels.
The screens of the multi-head arrow just added and of the two marks are saved as
"military_multihead_selected.png" and "military_more_marks.png" into OUTPUT_FOLDER.

Usage: zekraapp_military_more_path.py PROGRAM MAKE_DOCUMENT READ_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); READ_DOCUMENT opens a
document and lists its symbols (zekra_read_document). Runs on the X display named by DISPLAY
(the tests' Xvfb, no window manager). Every wait is bounded; the program is killed if it
outlives them.
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, TIMEOUT, Screen, arguments, fail, keys_to, main_window, make_document,
    read_document, red_box, save_screenshot, save_through_dialog, shipped_resources_copy,
    start, wait_for)
from zekraapp_e2e import new_document_by_keys  # noqa: E402
from zekraapp_military_path import (  # noqa: E402
    CELL, DOCK_WIDTH, HEADER, RESOURCE_SWITCH, changed_box, fill_box, fill_count, handles, near,
    reopened)
from zekraapp_new_document_path import rectangle_creator  # noqa: E402
from zekraapp_placement_path import grown  # noqa: E402

PINCER_GUID = "9D2512EC-4498-4C64-AC5D-C5140FAAC120"
MULTI_HEAD_GUID = "B595E93C-6F84-4B0C-98E1-EB6F78DE7D9D"
DOCUMENT_NAME = "more marks"
# The creator buttons stand in two columns of 50-pixel buttons, one per visual sub-category in
# the library's order: the pincer's is the twentieth, in the right column nine rows below the
# rectangle creator.
PINCER_BUTTON = (50, 9 * 50)
# The pincer's clicks, from the middle of the main window: the two ends of its base, then the
# tips of its arms.
PINCER_POINTS = [(-330, -20), (-330, 90), (-40, 130), (-40, -60)]
# How far the joint handle is dragged: towards the heads, along the arrow.
JOINT_DRAG = 40


def multi_head_thumbnail(screen, dock, thumbnails):
    """The closed multi-head arrow's thumbnail box: the ninth of the package, the first of its
    fifth and last row (the assembly area's follows it)."""
    last_row = (dock[0], thumbnails[3] - CELL[1] // 2, dock[0] + CELL[0], thumbnails[3] + 1)
    return fill_box(screen, screen.pixels(), last_row)


def joint_handle(points_shown):
    """The joint handle between the first two heads. The arrow's heads point to the right from
    a base on its left edge, where its anchors and, between them, its joint handles line up: the
    second of that column from the top is the first joint."""
    if not points_shown:
        return None
    left = min(p[0] for p in points_shown)
    column = sorted((p for p in points_shown if p[0] - left <= 12), key=lambda p: p[1])
    return column[1] if len(column) >= 5 else None


def more_path(program, document, folders, output_folder, screen):
    """Steps 1 to 4 up to the program's end; gives the saved file and the marks' screen area
    with its pixels."""
    resources = shipped_resources_copy(program, folders, "military")
    app, main = start(program, folders, "military", screen, document, resources=resources)
    with app:
        if not wait_for(lambda: red_box(screen), TIMEOUT, app):
            fail("the document's page did not show its red rectangle", app.end())
        time.sleep(1)  # the window takes no mouse input in its first moments
        main = main_window(screen, app) or main
        right, bottom = main[1] + main[3], main[2] + main[4]

        # 1: Ctrl+N, Enter.
        new_document_by_keys(screen, app, main)
        centre = (main[1] + main[3] // 2, main[2] + main[4] // 2)
        # The page area, below the layout toolbar (which follows the selection).
        page = (main[1] + 110, main[2] + 170, right - DOCK_WIDTH - 10, bottom - 40)

        # 2: the pincer's button and four clicks; the fourth ends it.
        rectangle = rectangle_creator(screen, main)
        if rectangle is None:
            fail("the creator buttons were not found", app.end())
        screen.click(rectangle[0] + PINCER_BUTTON[0], rectangle[1] + PINCER_BUTTON[1])
        time.sleep(0.3)  # the page view's tool changes with the creator
        points = [(centre[0] + dx, centre[1] + dy) for dx, dy in PINCER_POINTS]
        for point in points:
            screen.click(*point)
        pincer = wait_for(lambda: fill_box(screen, screen.pixels(), page), STEP_TIMEOUT, app)
        if not pincer:
            fail("the clicks drew no pincer", app.end())
        time.sleep(0.5)
        pincer = fill_box(screen, screen.pixels(), page)
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        if not (pincer[0] <= min(xs) + 10 and max(xs) - 25 <= pincer[2] <= max(xs) + 10 and
                pincer[1] <= min(ys) + 10 and pincer[3] >= max(ys) - 10):
            fail("the pincer %s does not span the clicked points %s" % (pincer, points),
                 app.end())
        # Escape leaves the creator; a click on empty page takes the selection away.
        keys_to(screen, main[0], "Escape")
        spare = (centre[0] + 100, page[1] + 30)
        screen.click(*spare)
        time.sleep(0.5)
        pincer_only = screen.pixels()

        # 3: the resource library dock, the closed multi-head arrow's thumbnail.
        dock_switch = (right + RESOURCE_SWITCH[0], bottom + RESOURCE_SWITCH[1])
        screen.click(*dock_switch)
        dock = (right - DOCK_WIDTH + 1, main[2] + 140, right - 1, bottom - 31)
        if not wait_for(lambda: fill_box(screen, screen.pixels(), dock), STEP_TIMEOUT, app):
            save_screenshot(screen, output_folder, "military_more_dock.png")
            fail("the resource library dock shows no mark thumbnails", app.end())
        time.sleep(1)  # every thumbnail loads
        # The starter package's header, the first under the dock's title, folds its symbols
        # away; the marks' package follows it.
        screen.click(dock[0] + 60, dock[1] + HEADER + HEADER // 2)
        time.sleep(1)
        thumbnails = fill_box(screen, screen.pixels(), dock)
        thumbnail = multi_head_thumbnail(screen, dock, thumbnails) if thumbnails else None
        if thumbnail is None or thumbnails[3] - thumbnails[1] < 4 * CELL[1]:
            save_screenshot(screen, output_folder, "military_more_dock.png")
            fail("the dock does not list the ten marks (thumbnails %s)" % (thumbnails,),
                 app.end())
        docked = screen.pixels()
        screen.click((thumbnail[0] + thumbnail[2]) // 2, (thumbnail[1] + thumbnail[3]) // 2)
        view = (page[0], page[1], dock[0] - 10, page[3])
        added = wait_for(lambda: fill_count(screen, screen.pixels(), view) >
                         fill_count(screen, docked, view) + 200, STEP_TIMEOUT, app)
        if not added:
            fail("the thumbnail added no multi-head arrow", app.end())
        time.sleep(0.5)
        selected = screen.pixels()
        save_screenshot(screen, output_folder, "military_multihead_selected.png")
        screen.click(*spare)
        time.sleep(0.5)
        unselected = screen.pixels()
        arrow = changed_box(screen, docked, unselected, view)
        if arrow is None:
            fail("the added multi-head arrow does not show", app.end())
        middle = ((arrow[0] + arrow[2]) // 2, (arrow[1] + arrow[3]) // 2)
        if not near(middle, ((view[0] + view[2]) // 2, (page[1] + page[3]) // 2), 40):
            fail("the multi-head arrow %s is not in the middle of the view" % (arrow,),
                 app.end())
        points_shown = handles(screen, unselected, selected, grown(arrow, 12, screen))
        joint = joint_handle(points_shown)
        if joint is None:
            fail("the selected multi-head arrow %s shows no joint handle between its anchors "
                 "(%s)" % (arrow, points_shown), app.end())
        # A click on its middle head selects it again; the joint handle is dragged.
        screen.click(middle[0], middle[1])
        time.sleep(0.5)
        screen.drag(joint, (joint[0] + JOINT_DRAG, joint[1]))
        time.sleep(0.5)
        screen.click(*spare)
        time.sleep(0.5)
        reshaped = changed_box(screen, unselected, screen.pixels(), view)
        if reshaped is None:
            fail("dragging the joint handle %s did not reshape the multi-head arrow %s"
                 % (joint, arrow), app.end())
        # The reshaping lies between the first two heads, right of the base.
        if not (reshaped[0] >= arrow[0] - 2 and reshaped[1] >= arrow[1] - 2 and
                reshaped[3] <= arrow[3] + 2):
            fail("the joint's drag changed %s, outside the arrow %s" % (reshaped, arrow),
                 app.end())
        keys_to(screen, main[0], "z", ["Control_L"])
        time.sleep(0.5)
        screen.click(*spare)
        time.sleep(0.5)
        if changed_box(screen, unselected, screen.pixels(), view) is not None:
            fail("Ctrl+Z did not put the multi-head arrow back", app.end())

        # The dock closed, the page shows as the program shows it when it opens the file.
        screen.click(*dock_switch)
        time.sleep(1)
        shown = screen.pixels()
        if fill_count(screen, shown, page) < fill_count(screen, pincer_only, page) + 200:
            fail("the multi-head arrow does not show beside the pincer", app.end())
        save_screenshot(screen, output_folder, "military_more_marks.png")
        marks_area = grown(fill_box(screen, shown, page), 20, screen)

        # 4: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_through_dialog(screen, app, main, folders, DOCUMENT_NAME, ["Control_L"],
                                    "Ctrl+S")
        time.sleep(1)  # the file appears before the save has finished
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")
    return saved, marks_area, shown


def main():
    program, make_program, read_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "READ_DOCUMENT", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        saved, area, pixels = more_path(program, document, folders, output_folder, screen)
        lines, output = read_document(read_program, saved, program)
        symbols = sorted(line.split()[1] for line in lines if line.startswith("symbol "))
        if symbols != sorted([PINCER_GUID, MULTI_HEAD_GUID]):
            fail("the saved document holds %s, not the pincer and the multi-head arrow"
                 % symbols, output)
        reopened(program, saved, folders, screen, area, pixels)
        screen.close()
    print("PASS: a pincer drawn from the tools column and a closed multi-head arrow added from "
          "the resource library dock, its joint handle's drag undone, saved and shown again "
          "with the same pixels")


if __name__ == "__main__":
    main()
