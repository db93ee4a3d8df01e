#!/usr/bin/env python3
"""End-to-end path of the companion (the mobile side of the link) against the real program,
driven by X input as a user would:

1. ZekraApp started without a document (its link on 127.0.0.1, on a free port); the welcome
   dialog's new-document tile and Enter make a new page;
2. the File menu's "手机互联" opens the link dialog and a click on its switch shows the QR
   code; the screen is saved as "desktop-waiting.png" into OUTPUT_FOLDER;
3. the companion starts with "--pair desktop-waiting.png --photo PHOTO", PHOTO being a
   synthetic photograph (a dark disc on a noisy light ground) written by this script: it
   links from the screenshot (the dialog's "发送到手机" turns on; "desktop-linked.png") and
   shows the photograph ("companion-photo.png"); Escape closes the desktop's dialog, the link
   staying;
4. in the companion, "框选矩形" and a drag of a rectangle around the disc cut the disc out:
   the ground is gone, the disc stays and the outline preview shows the yellow outline
   ("companion-matted.png");
5. "发送形状" sends the outline: ZekraApp's page shows a blue round shape of the disc's
   proportions ("desktop-shape.png");
6. "收藏形状" keeps the outline as the favourite symbol "MattingShape" in the companion's own
   resource library, and not in ZekraApp's;
7. the companion ends with exit code 0 on the close request; ZekraApp, whose new page now holds
   an unsaved shape, is killed.

Usage: zekra_companion_path.py PROGRAM COMPANION OUTPUT_FOLDER
Runs on the X display named by DISPLAY (the tests' Xvfb, no window manager: the script raises
the window it looks at, as a window manager would on a click). Every wait is bounded; the
programs are killed if they outlive them.
"""
import os
import random
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    EXIT_TIMEOUT, LINK_TIMEOUT, Program, SEND_BUTTON_ON, STEP_TIMEOUT, TIMEOUT, arguments,
    colour_pattern, fail, keys_to, new_page_from_welcome, open_link_dialog, other_windows,
    row_matches, save_screenshot, screen_session, send_button, show_link_code, start, wait_for,
    wait_for_welcome, wait_settled, window_box, window_opened, write_link_settings, write_png)
from zekraapp_selection_path import page_area  # noqa: E402

# The synthetic photograph: a dark disc in the middle of a noisy light ground.
PHOTO_SIZE = (480, 360)
DISC_RADIUS = 90
GROUND = (226, 212, 160)
DISC = (45, 40, 60)
NOISE = 10
# A screen pixel counts as ground or disc within this much of each component.
PHOTO_TOLERANCE = 26

# The companion's window: its title, and its buttons from the window's top left corner (the
# right-hand part starts 280 pixels in; the buttons are 100 x 30, the mode row 10 pixels from
# the top, the output row 10 pixels from the bottom).
COMPANION_TITLE = "手机伴侣"
MARK_RECT_BUTTON = (280 + 50, 10 + 15)
SEND_SHAPE_FROM_BOTTOM = (280 + 50, 10 + 15)
COLLECT_SHAPE_FROM_BOTTOM = (280 + 2 * 108 + 50, 10 + 15)
# The outline preview's yellow.
YELLOW = (255, 255, 0)
# The shape on the desktop's page.
BLUE = (0, 0, 255)
# The drag around the disc, as fractions of the shown photograph.
MARK_FROM, MARK_TO = 0.1, 0.9


def write_photo(path):
    """The synthetic photograph as an RGB PNG."""
    width, height = PHOTO_SIZE
    noise = random.Random(80)
    cx, cy = width / 2, height / 2
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            base = DISC if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= DISC_RADIUS ** 2 \
                else GROUND
            rows += bytes(max(0, min(255, c + noise.randint(-NOISE, NOISE))) for c in base)
    write_png(path, width, height, rows)


def both_outputs(app, companion):
    return app.end() + b"\n--- companion ---\n" + companion.end()


def colour_stats(screen, box, colour, tolerance, step=1):
    """The bounding box (left, top, right, bottom) and number of the pixels near colour inside
    box (left, top, width, height), every step-th pixel either way; (None, 0) when none."""
    data = screen.pixels()
    left, top, width, height = box
    pattern = colour_pattern(colour, tolerance)
    first, end = max(left, 0), min(left + width, screen.width)
    found, count = None, 0
    for y in range(max(top, 0), min(top + height, screen.height), step):
        xs = [x for x in row_matches(screen, data, y, first, end, pattern)
              if (x - first) % step == 0]
        if xs:
            count += len(xs)
            found = (min(found[0], xs[0]), found[1], max(found[2], xs[-1]), y) if found else \
                (xs[0], y, xs[-1], y)
    return found, count


def favourites_named(resources, name):
    """The symbol folders under resources whose "info.ini" names the symbol name."""
    found = []
    for root, _dirs, files in os.walk(resources):
        if "info.ini" in files:
            with open(os.path.join(root, "info.ini"), encoding="utf-8", errors="replace") as info:
                if "name=" + name in info.read().splitlines():
                    found.append(root)
    return found


def companion_path(program, companion_program, folders, output_folder, screen):
    write_link_settings()
    photo = os.path.join(folders, "disc photo.png")
    write_photo(photo)
    app, main = start(program, folders, "companion-path", screen)
    with app:
        # 1: a new page.
        welcome = wait_for_welcome(screen, app)
        new_page_from_welcome(screen, app, main, welcome)
        if not wait_settled(screen, window_box(main), app):
            fail("the new page did not hold still", app.end())

        # 2: the link dialog with its QR code.
        dialog = open_link_dialog(screen, app, main)
        show_link_code(screen, app, dialog)
        waiting = save_screenshot(screen, output_folder, "desktop-waiting.png")

        # 3: the companion pairs from the screenshot and opens the photograph.
        before = screen.pixels()
        companion = Program(companion_program, folders, "companion",
                            program_arguments=["--pair", waiting, "--photo", photo])
        try:
            found = wait_for(lambda: [w for w in screen.windows(companion.process.pid)
                                      if screen.title(w[0]) == COMPANION_TITLE],
                             TIMEOUT, companion)
            if not found:
                fail("the companion showed no window", both_outputs(app, companion))
            window = found[0]
            # The window takes mouse input once it shows its first picture.
            if not window_opened(screen, companion, window, before, TIMEOUT):
                fail("the companion's window was not drawn", both_outputs(app, companion))

            screen.raise_window(dialog[0])
            if not wait_for(lambda: send_button(screen, dialog, SEND_BUTTON_ON), LINK_TIMEOUT,
                            app):
                fail("the companion did not link from the screenshot "
                     "(\"发送到手机\" stayed off)", both_outputs(app, companion))
            if not wait_settled(screen, window_box(dialog), app):
                fail("the link dialog did not hold still with the companion linked",
                     both_outputs(app, companion))
            save_screenshot(screen, output_folder, "desktop-linked.png", window_box(dialog))
            keys_to(screen, dialog[0], "Escape")
            if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
                fail("Escape did not close the link dialog", both_outputs(app, companion))

            screen.raise_window(window[0])
            ground, ground_count = wait_for(
                lambda: (lambda s: s if s[1] > 10000 else None)(
                    colour_stats(screen, window_box(window), GROUND, PHOTO_TOLERANCE)),
                STEP_TIMEOUT, companion) or (None, 0)
            if not ground:
                fail("the companion does not show the photograph", both_outputs(app, companion))
            picture = (ground[0], ground[1], ground[2] - ground[0] + 1, ground[3] - ground[1] + 1)
            _disc, disc_count = colour_stats(screen, picture, DISC, PHOTO_TOLERANCE)
            shown_ratio = picture[2] / picture[3]
            if abs(shown_ratio - PHOTO_SIZE[0] / PHOTO_SIZE[1]) > 0.05 or disc_count < 1000:
                fail("the photograph is not shown whole (%d x %d, %d disc pixels)"
                     % (picture[2], picture[3], disc_count), both_outputs(app, companion))
            save_screenshot(screen, output_folder, "companion-photo.png", window_box(window))

            # 4: "框选矩形" and a drag around the disc cut it out.
            screen.click(window[1] + MARK_RECT_BUTTON[0], window[2] + MARK_RECT_BUTTON[1])
            start_point = (int(picture[0] + picture[2] * MARK_FROM),
                           int(picture[1] + picture[3] * MARK_FROM))
            end_point = (int(picture[0] + picture[2] * MARK_TO),
                         int(picture[1] + picture[3] * MARK_TO))
            screen.drag(start_point, end_point)
            left = wait_for(lambda: (lambda s: s if s[1] < ground_count * 0.05 else None)(
                colour_stats(screen, picture, GROUND, PHOTO_TOLERANCE)), TIMEOUT, companion)
            if not left:
                fail("the marked rectangle did not clear the ground (%d of %d ground pixels "
                     "left)" % (colour_stats(screen, picture, GROUND, PHOTO_TOLERANCE)[1],
                                ground_count), both_outputs(app, companion))
            _disc, kept = colour_stats(screen, picture, DISC, PHOTO_TOLERANCE)
            if kept < disc_count * 0.9:
                fail("the cut-out lost the disc (%d of %d pixels kept)" % (kept, disc_count),
                     both_outputs(app, companion))
            if not wait_for(lambda: colour_stats(screen, window_box(window), YELLOW, 10)[1] > 100,
                            STEP_TIMEOUT, companion):
                fail("the outline preview shows no outline", both_outputs(app, companion))
            if not wait_settled(screen, window_box(window), companion):
                fail("the companion did not hold still with the outline shown",
                     both_outputs(app, companion))
            save_screenshot(screen, output_folder, "companion-matted.png", window_box(window))

            # 5: "发送形状": a blue disc on the desktop's page.
            screen.click(window[1] + SEND_SHAPE_FROM_BOTTOM[0],
                         window[2] + window[4] - SEND_SHAPE_FROM_BOTTOM[1])
            # The click has reached the companion's window; the desktop's page, raised over
            # it, is then watched for the shape.
            screen.raise_window(main[0])
            area = page_area(main)
            page = (area[0], area[1], area[2] - area[0], area[3] - area[1])
            shape = wait_for(lambda: (lambda s: s if s[1] > 1000 else None)(
                colour_stats(screen, page, BLUE, 12)), STEP_TIMEOUT, app)
            if not shape:
                fail("the desktop's page shows no blue shape", both_outputs(app, companion))
            bounds, count = shape
            width, height = bounds[2] - bounds[0] + 1, bounds[3] - bounds[1] + 1
            fill = count / (width * height)
            print("shape on the page: %d x %d, %d blue pixels (%.2f of its box)"
                  % (width, height, count, fill))
            if not 0.85 <= width / height <= 1.18 or not 0.65 <= fill <= 0.9:
                fail("the blue shape is not the disc (%d x %d, %.2f of its box blue)"
                     % (width, height, fill), both_outputs(app, companion))
            if not wait_settled(screen, window_box(main), app):
                fail("the desktop's page did not hold still with the shape",
                     both_outputs(app, companion))
            save_screenshot(screen, output_folder, "desktop-shape.png", window_box(main))

            # 6: "收藏形状" keeps the outline among the companion's own favourites.
            screen.raise_window(window[0])
            screen.click(window[1] + COLLECT_SHAPE_FROM_BOTTOM[0],
                         window[2] + window[4] - COLLECT_SHAPE_FROM_BOTTOM[1])
            if not wait_for(lambda: favourites_named(companion.resources, "MattingShape"),
                            STEP_TIMEOUT, companion):
                fail("\"收藏形状\" kept no \"MattingShape\" favourite in the companion's "
                     "library", both_outputs(app, companion))
            if favourites_named(app.resources, "MattingShape"):
                fail("the companion's favourite went into ZekraApp's library",
                     both_outputs(app, companion))

            # 7: the companion ends on the close request.
            screen.send_close_request(window[0])
            try:
                companion.process.wait(timeout=EXIT_TIMEOUT)
            except subprocess.TimeoutExpired:
                fail("the companion did not end within %d s of the close request"
                     % EXIT_TIMEOUT, both_outputs(app, companion))
            code = companion.process.returncode
            output = companion.end()
            if code != 0 or b"zekra uninitialized" not in output:
                fail("the companion ended with code %d or without shutting its core down"
                     % code, app.end() + b"\n--- companion ---\n" + output)
        finally:
            companion.end()
    # The new page holds an unsaved shape: a close would ask to save it.
    app.end()


def main():
    program, companion_program, output_folder = arguments(
        ["PROGRAM", "COMPANION", "OUTPUT_FOLDER"])
    with screen_session(output_folder) as (folders, screen):
        companion_path(program, companion_program, folders, output_folder, screen)
    print("PASS: the companion paired from a screenshot of the link dialog, cut the disc out "
          "of the photograph along a dragged rectangle and sent its outline, which the "
          "desktop's page shows as a blue disc")


if __name__ == "__main__":
    main()
