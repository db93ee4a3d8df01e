#!/usr/bin/env python3
"""End-to-end path of a large point import on the real program, driven by X input as a user
would:

1. ZekraApp started on a document with three rectangles shows it; Ctrl+N and Enter make an
   empty page;
2. File -> "导入地理数据…" and a generated shapefile of 50,000 places with Chinese names, through
   the vector import dialog with the label field "name", make a new map sheet with the points
   and their labels; meanwhile the progress box's bar is looked at every 50 ms: it moves in
   proportion to the work to the end, also while the new layer goes on the sheet and its
   first picture is drawn, so no stretch of more than a fifth of the time the box shows passes
   without the bar moving, the last one (the full bar until the box goes) included; a box
   shown for less than a second gives too few samples to judge, and its figures are printed
   only;
3. Ctrl+Z takes the whole import away in one step (the page shows as before it), Ctrl+Y brings
   it back;
4. Ctrl+S saves the document under a typed name and Ctrl+Q ends the program (that a saved
   document opens with the same points is a unit test's).
It prints the import's time (from OK in the dialog until the box has gone and the page holds
still) and the bar's samples in brief; the figures are printed, not judged. The screen of the
sheet with the points is saved as "points.png" into OUTPUT_FOLDER.

Usage: zekraapp_points_path.py PROGRAM MAKE_DOCUMENT GEO_FIXTURE OUTPUT_FOLDER [COUNT]
COUNT places (50,000 by default). Runs on the X display named by DISPLAY (the tests' Xvfb, no
window manager). Every wait is bounded; the program is killed if it outlives them.
"""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, area_box, colour_box, colour_count, deadline, fail, keys_to,
    make_document, picture_changed, pixels_nearly_equal, save_screenshot, start, wait_for,
    wait_settled)
from zekraapp_military_path import empty_page, save_and_quit  # noqa: E402
import zekraapp_geodata_path as geodata  # noqa: E402

DOCUMENT_NAME = "points"
COUNT = 50000
# The progress box stands at the window's centre, 400 x 140 pixels; its track starts 20
# pixels in and 56 down, 14 high and 306 wide (the percent text and a gap follow it). The done
# part is BAR, the rest of the track TRACK.
BOX = (400, 140)
TRACK = (20, 56, 306, 14)
BAR = (0x3c, 0x8d, 0xde)
TRACK_GREY = (211, 211, 211)
# A bar this long (of the track's TRACK[2] pixels) is full: its right end may blend into the
# track's edge.
FULL = TRACK[2] - 2
# The markers and the labels' letters are drawn black, anti-aliased.
DARK = (0, 0, 0)
DARK_TOLERANCE = 60
# The bar seen last before the box went holds at least this part of the track.
NEAR_END = 0.85
# The longest stretch without the bar moving, as a share of the import's time.
LONGEST_STILL = 0.2
# How often the bar is looked at, in seconds.
SAMPLE = 0.05
# The bar's stretches are judged when the box showed at least this long (seconds): a shorter
# import gives too few samples, and none of its stretches is long enough for a user to see the
# bar stop.
SHORTEST_JUDGED = 1.0
# The import of 50,000 places on a loaded machine.
IMPORT_TIMEOUT = deadline(240)


def track_row(main):
    """The middle row of the progress box's track (left, top, right, bottom) on the screen."""
    _window, x, y, width, height = main
    left = x + (width - BOX[0]) // 2 + TRACK[0]
    top = y + (height - BOX[1]) // 2 + TRACK[1] + TRACK[3] // 2
    return left, top, left + TRACK[2], top + 1


def bar_state(screen, row):
    """(shown, done): whether the track shows, and how many of its pixels are done."""
    done = colour_count(screen, row, BAR, tolerance=6)
    rest = colour_count(screen, row, TRACK_GREY, tolerance=6)
    return done + rest >= TRACK[2] // 2, done


def watch_bar(screen, app, main, page, empty):
    """Looks at the bar from now until the box has gone; gives the samples (time, done) while
    it showed, and the time it went. An import that ended behind the closing dialog shows no
    box: the page holding more than the picture empty gives no samples."""
    row = track_row(main)
    start = time.monotonic()
    samples = []
    while time.monotonic() - start < IMPORT_TIMEOUT:
        if not app.running():
            fail("the program ended during the import", app.end())
        now = time.monotonic()
        shown, done = bar_state(screen, row)
        if shown:
            samples.append((now, done))
        elif samples:
            return samples, now
        elif not pixels_nearly_equal(screen.grab(area_box(page)), empty):
            return samples, now
        elif now - start > STEP_TIMEOUT:
            fail("the import showed no progress box", app.end())
        time.sleep(SAMPLE)
    fail("the import did not end within %d s" % IMPORT_TIMEOUT, app.end())
    return None


def longest_still(samples, end):
    """The longest time the bar held one length, from the box's first showing to its going
    (the full bar's time included), and the time from the bar's first full showing to the
    box's going (None when it never showed full)."""
    longest = 0.0
    since, length = samples[0]
    full = since if length >= FULL else None
    for at, done in samples[1:]:
        if done != length:
            longest = max(longest, at - since)
            since, length = at, done
        if done >= FULL and full is None:
            full = at
    longest = max(longest, end - since)
    return longest, None if full is None else end - full


def points_path(program, document, folders, files, output_folder, screen):
    """Steps 1 to 4 up to the program's end; gives the saved file."""
    app, main = start(program, folders, "points", screen, document)
    with app:
        # 1: Ctrl+N, Enter.
        main, _centre, page = empty_page(screen, app, main)
        wait_settled(screen, area_box(page), app)
        empty = screen.grab(area_box(page))

        # 2: the places through the vector import dialog, labelled by "name".
        before = geodata.import_through_menu(screen, app, main, files["places"])
        geodata.choose_label_field(screen, app, main, before)
        began = time.monotonic()
        samples, went = watch_bar(screen, app, main, page, empty)
        if not wait_settled(screen, area_box(page), app, IMPORT_TIMEOUT):
            fail("the page did not settle after the import", app.end())
        settled = time.monotonic()
        save_screenshot(screen, output_folder, "points.png")
        if not samples:
            # Ended behind the closing dialog: nothing of the bar to judge.
            print("import of %d places: ended before its box could be seen, page settled %.1f s "
                  "after OK" % (COUNT, settled - began), flush=True)
        else:
            total = went - samples[0][0]
            still, full = longest_still(samples, went)
            lengths = sorted({done for _at, done in samples})
            print("import of %d places: box shown %.1f s, page settled %.1f s after OK; %d "
                  "samples, %d lengths of the bar, longest still %.1f s (%.0f %%), full for %s s "
                  "before the box went"
                  % (COUNT, total, settled - began, len(samples), len(lengths), still,
                     100 * still / max(total, 1e-6), "-" if full is None else "%.1f" % full),
                  flush=True)
            print("bar: " + " ".join("%.1f:%d" % (at - samples[0][0], done)
                                     for at, done in samples[::max(1, len(samples) // 40)]),
                  flush=True)
            if total >= SHORTEST_JUDGED and still > LONGEST_STILL * total:
                fail("the bar held still for %.1f s of the import's %.1f s" % (still, total),
                     app.end())
            # The full bar shows for a frame or two before the box goes, which a sample may
            # miss; the bar seen last stood near its end.
            if samples[-1][1] < NEAR_END * TRACK[2]:
                fail("the box went with the bar at %d of %d pixels" % (samples[-1][1], TRACK[2]),
                     app.end())
        if pixels_nearly_equal(screen.grab(area_box(page)), empty):
            fail("the import added nothing to the page", app.end())

        # 3: one Ctrl+Z takes the import away, Ctrl+Y brings it back. The sheet is selected
        # after the import and not after the redo, and where tens of thousands of markers and
        # labels overlap the order of equal layers may differ in single pixels: the dark
        # pixels (markers and letters) inside the sheet's frame are counted.
        dark = colour_box(screen, None, page, DARK, DARK_TOLERANCE)
        if not dark:
            fail("the import shows no markers on the page", app.end())
        marks = (dark[0], dark[1], dark[2] + 1, dark[3] + 1)
        inked = colour_count(screen, marks, DARK, DARK_TOLERANCE)
        imported = screen.grab(area_box(page))
        keys_to(screen, main[0], "z", ["Control_L"])
        undone = picture_changed(screen, area_box(page), imported, app, IMPORT_TIMEOUT)
        if not undone or not pixels_nearly_equal(undone, empty):
            save_screenshot(screen, output_folder, "points_undone.png")
            fail("one Ctrl+Z did not take the whole import away", app.end())
        keys_to(screen, main[0], "y", ["Control_L"])
        if not wait_for(lambda: abs(colour_count(screen, marks, DARK, DARK_TOLERANCE) - inked)
                        <= 0.02 * inked, IMPORT_TIMEOUT, app):
            save_screenshot(screen, output_folder, "points_redone.png")
            fail("Ctrl+Y did not bring the import back (%d dark pixels, were %d)"
                 % (colour_count(screen, marks, DARK, DARK_TOLERANCE), inked), app.end())

        # 4: Ctrl+S, a typed name, Enter; Ctrl+Q.
        # Writing 50,000 markers and labels takes as long as a step of the import.
        saved = save_and_quit(screen, app, main, folders, DOCUMENT_NAME, IMPORT_TIMEOUT)
    app.wait_exit("Ctrl+Q")
    return saved


def main():
    global COUNT
    if len(sys.argv) == 6:
        COUNT = int(sys.argv.pop())
    if len(sys.argv) != 5:
        fail("usage: zekraapp_points_path.py PROGRAM MAKE_DOCUMENT GEO_FIXTURE OUTPUT_FOLDER "
             "[COUNT]")
    program, make_program, fixture, output_folder = sys.argv[1:5]
    os.makedirs(output_folder, exist_ok=True)
    geodata.SHOTS[0] = output_folder
    with tempfile.TemporaryDirectory() as folders:
        data = os.path.join(folders, "data")
        os.mkdir(data)
        files = {"places": os.path.join(data, "places.shp")}
        geodata.run([fixture, "manyplaces", files["places"], str(COUNT)],
                    "the places could not be written")
        document = make_document(make_program, folders)
        screen = Screen()
        saved = points_path(program, document, folders, files, output_folder, screen)
        screen.close()
        if not os.path.isfile(saved):
            fail("the document was not saved")
    print("PASS: %d places imported with a bar that moves with the work, undone and redone in "
          "one step, saved" % COUNT)


if __name__ == "__main__":
    main()
