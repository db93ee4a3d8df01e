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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import STEP_TIMEOUT, fail, wait_for, wait_settled  # noqa: E402
from zekraapp_military_path import (  # noqa: E402
    add_from_thumbnail, answered, box_size, changed_box, choose_creator, close_dock, empty_page,
    fill_box, leave_creator, open_dock, run_path, save_and_quit, start_with_marks,
    undo_puts_back)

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
    app, main = start_with_marks(program, document, folders, screen)
    with app:
        # 1: Ctrl+N, Enter.
        main, centre, page = empty_page(screen, app, main)

        # 2: the pincer's button and four clicks; the fourth ends it.
        choose_creator(screen, app, main, PINCER_BUTTON)
        points = [(centre[0] + dx, centre[1] + dy) for dx, dy in PINCER_POINTS]
        for point in points:
            screen.click(*point)
        pincer = wait_for(lambda: fill_box(screen, screen.pixels(), page), STEP_TIMEOUT, app)
        if not pincer:
            fail("the clicks drew no pincer", app.end())
        if not wait_settled(screen, box_size(page), app):
            fail("the page did not settle with the pincer", app.end())
        pincer = fill_box(screen, screen.pixels(), page)
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        if not (pincer[0] <= min(xs) + 10 and max(xs) - 25 <= pincer[2] <= max(xs) + 10 and
                pincer[1] <= min(ys) + 10 and pincer[3] >= max(ys) - 10):
            fail("the pincer %s does not span the clicked points %s" % (pincer, points),
                 app.end())
        spare, pincer_only = leave_creator(screen, main, centre, page, app)

        # 3: the resource library dock, the closed multi-head arrow's thumbnail: the ninth of
        # the package, the first of its fifth and last row (the assembly area's follows it).
        dock_switch, dock, thumbnail = open_dock(screen, app, main, output_folder,
                                                 "military_more_dock.png", 0)
        added = add_from_thumbnail(screen, app, thumbnail, page, dock, spare, output_folder,
                                   "military_multihead_selected.png", "multi-head arrow")
        view, unselected, arrow, middle, points_shown = (
            added.view, added.unselected, added.box, added.middle, added.handles)
        joint = joint_handle(points_shown)
        if joint is None:
            fail("the selected multi-head arrow %s shows no joint handle between its anchors "
                 "(%s)" % (arrow, points_shown), app.end())
        # A click on its middle head selects it again; the joint handle is dragged.
        answered(screen, app, view, lambda: screen.click(middle[0], middle[1]),
                 "a click on the multi-head arrow's middle head")
        answered(screen, app, view, lambda: screen.drag(joint, (joint[0] + JOINT_DRAG, joint[1])))
        answered(screen, app, view, lambda: screen.click(*spare),
                 "a click on empty page beside the selected multi-head arrow")
        reshaped = changed_box(screen, unselected, screen.pixels(), view)
        if reshaped is None:
            fail("dragging the joint handle %s did not reshape the multi-head arrow %s"
                 % (joint, arrow), app.end())
        # The reshaping lies between the first two heads, right of the base.
        if not (reshaped[0] >= arrow[0] - 2 and reshaped[1] >= arrow[1] - 2 and
                reshaped[3] <= arrow[3] + 2):
            fail("the joint's drag changed %s, outside the arrow %s" % (reshaped, arrow),
                 app.end())
        undo_puts_back(screen, app, main, spare, unselected, view,
                       "Ctrl+Z did not put the multi-head arrow back")

        shown, marks_area = close_dock(screen, app, page, dock_switch, pincer_only,
                                       output_folder, "military_more_marks.png",
                                       "the multi-head arrow does not show beside the pincer")

        # 4: Ctrl+S, a typed name, Enter; Ctrl+Q.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME)
    app.wait_exit("Ctrl+Q")
    return saved, marks_area, shown


def main():
    run_path(more_path, [PINCER_GUID, MULTI_HEAD_GUID], "the pincer and the multi-head arrow")
    print("PASS: a pincer drawn from the tools column and a closed multi-head arrow added from "
          "the resource library dock, its joint handle's drag undone, saved and shown again "
          "with the same pixels")


if __name__ == "__main__":
    main()
