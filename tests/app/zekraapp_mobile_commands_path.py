#!/usr/bin/env python3
"""End-to-end path of the mobile link's commands on the real program, driven by X input as a
user would, with a phone played by the helper program zekra_link_peer:

1. ZekraApp started without a document (its link on 127.0.0.1, on a free port); the welcome
   dialog's new-document tile and Enter make a new page;
2. the File menu's "手机互联" opens the link dialog, whose "发送到手机" is off while no phone is
   linked; a click on the switch shows the QR code, and the screen is saved as
   "commands-waiting.png" into OUTPUT_FOLDER;
3. the peer reads the code from that screenshot and links; the dialog's "发送到手机" turns on
   (the screen is saved as "commands-linked.png") and Escape closes the dialog, the link
   staying;
4. the peer sends a picture (a violet 160 x 100 PNG): it appears on the page, and a click
   selects it (the screen is saved as "commands-picture.png");
5. Ctrl+S saves the document under a typed name, and the peer is told that name;
6. the peer sends the picture as the page's background, which shows; then it sends the saved
   document: with that unsaved change the save reminder opens (the screen is saved as
   "commands-reminder.png"), and after its Cancel (Escape) the page keeps the background;
7. "手机互联" again, and "发送到手机" with the picture selected: the peer receives one favourite
   symbol that carries a picture of 160 x 100 pixels (the screen is saved as
   "commands-sent.png");
8. with a click on the empty page nothing is selected, and "发送到手机" sends the document as
   a favourite document;
9. the switch off ends the link, Escape closes the dialog, Ctrl+S saves the change and Ctrl+Q
   ends the program with exit code 0.

Usage: zekraapp_mobile_commands_path.py PROGRAM PEER OUTPUT_FOLDER
Runs on the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is
bounded; the program and the peer are killed if they outlive them.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    LINK_TIMEOUT, SEND_BUTTON_OFF, SEND_BUTTON_ON, STEP_TIMEOUT, area_box, arguments,
    colour_box as colour_bounds, colour_pattern, decoration_boxes, dialogs, fail, file_state,
    keys_to, main_window, new_page_from_welcome, open_link_dialog, other_windows, row_matches,
    save_screenshot, save_through_dialog, screen_session, send_button, show_link_code, start,
    wait_for, wait_for_welcome, wait_settled, window_box, window_opened, write_link_settings,
    write_png)
from zekraapp_mobile_link_path import Peer  # noqa: E402
from zekraapp_placement_path import wait_save_finished  # noqa: E402
from zekraapp_selection_path import page_area  # noqa: E402

DOCUMENT_NAME = "mobile picture"
# The picture the phone sends: one colour that nothing else on the screen has.
PICTURE_SIZE = (160, 100)
PICTURE_COLOUR = (90, 30, 170)
# A point of the empty page this far left of the picture's bottom left corner.
EMPTY_SPOT = 150
# Pixels of the picture's colour (every second one) that the background adds at least.
BACKGROUND_PIXELS = 2000
# Seconds in which an open of the phone's document, had one been queued behind the save
# reminder's Cancel, would have replaced the page.
QUEUED_OPEN = 2


def write_picture(path):
    """The picture as an RGB PNG of one colour."""
    width, height = PICTURE_SIZE
    row = b"\x00" + bytes(PICTURE_COLOUR) * width
    write_png(path, width, height, row * height)


def picture_on_page(screen, main):
    """The box (left, top, right, bottom) of the picture on the page, or None."""
    box = colour_bounds(screen, screen.pixels(), page_area(main), PICTURE_COLOUR, tolerance=4)
    if box and box[2] - box[0] >= 16 and box[3] - box[1] >= 10:
        return box
    return None


def violet_pixels(screen, main):
    """The number of pixels of the picture's colour on the page, every second one."""
    data = screen.pixels()
    left, top, right, bottom = page_area(main)
    pattern = colour_pattern(PICTURE_COLOUR, 4)
    return sum(1 for y in range(top, bottom, 2)
               for x in row_matches(screen, data, y, left, right, pattern) if (x - left) % 2 == 0)


def wait_selection(screen, app, main, selected, what):
    """Waits until the property strip shows the boxes of a selected picture (selected true)
    or no longer shows them (selected false), and the window holds still; what names the
    step in messages. The main window is looked at as it is now: it may have grown since
    main was found."""
    main = main_window(screen, app) or main
    if not wait_for(lambda: (len(decoration_boxes(screen, main)) >= 2) == selected,
                    STEP_TIMEOUT, app):
        fail("%s: the property strip did not follow the selection" % what, app.end())
    if not wait_settled(screen, window_box(main), app):
        fail("%s: the window did not hold still" % what, app.end())


def commands_path(program, peer_program, folders, output_folder, screen):
    write_link_settings()
    picture = os.path.join(folders, "phone picture.png")
    write_picture(picture)
    app, main = start(program, folders, "mobile-commands-path", screen)
    with app:
        # 1: a new page from the welcome dialog.
        welcome = wait_for_welcome(screen, app)
        new_page_from_welcome(screen, app, main, welcome)
        if not wait_settled(screen, window_box(main), app):
            fail("the new page did not hold still", app.end())

        # 2: "手机互联": "发送到手机" is off until a phone links; the switch shows the code.
        dialog = open_link_dialog(screen, app, main)
        if send_button(screen, dialog, SEND_BUTTON_ON) or \
                not send_button(screen, dialog, SEND_BUTTON_OFF):
            fail("\"发送到手机\" is not shown off while no phone is linked", app.end())
        switch = show_link_code(screen, app, dialog)
        # The dialog opens at the same place each time; the switch lies there again.
        switch = (switch[0] - dialog[1], switch[1] - dialog[2])
        waiting = save_screenshot(screen, output_folder, "commands-waiting.png")
        if send_button(screen, dialog, SEND_BUTTON_ON):
            fail("\"发送到手机\" is on while the desktop waits for a phone", app.end())

        # 3: the peer links from the screenshot; "发送到手机" turns on.
        peer = Peer(peer_program, waiting, commands=True)
        try:
            if not peer.wait_line("code ", STEP_TIMEOUT):
                fail("the peer read no pairing code from the screenshot",
                     app.end() + b"\n--- peer ---\n" + peer.output())
            if not peer.wait_line("linked", LINK_TIMEOUT):
                fail("the peer did not link", app.end() + b"\n--- peer ---\n" + peer.output())
            if not wait_for(lambda: send_button(screen, dialog, SEND_BUTTON_ON), STEP_TIMEOUT,
                            app):
                fail("\"发送到手机\" did not turn on with the phone linked", app.end())
            if not wait_settled(screen, window_box(dialog), app):
                fail("the link dialog did not hold still with the phone linked", app.end())
            save_screenshot(screen, output_folder, "commands-linked.png")
            keys_to(screen, dialog[0], "Escape")
            if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
                fail("Escape did not close the link dialog", app.end())

            # 4: the phone's picture appears on the page; a click selects it.
            peer.command("picture " + picture)
            if not peer.wait_line("sent picture", STEP_TIMEOUT):
                fail("the peer did not send the picture",
                     app.end() + b"\n--- peer ---\n" + peer.output())
            placed = wait_for(lambda: picture_on_page(screen, main), STEP_TIMEOUT, app)
            if not placed:
                fail("the phone's picture did not appear on the page",
                     app.end() + b"\n--- peer ---\n" + peer.output())
            screen.focus(main[0])
            screen.click((placed[0] + placed[2]) // 2, (placed[1] + placed[3]) // 2)
            wait_selection(screen, app, main, True, "a click on the phone's picture")
            save_screenshot(screen, output_folder, "commands-picture.png")

            # 5: saved under a name, which the phone is told.
            saved = save_through_dialog(screen, app, main, folders, DOCUMENT_NAME,
                                        ["Control_L"], "Ctrl+S")
            named = peer.wait_line("document " + DOCUMENT_NAME, STEP_TIMEOUT)
            if named != "document " + DOCUMENT_NAME + ".zis":
                fail("the phone was not told the saved document's name",
                     app.end() + b"\n--- peer ---\n" + peer.output())

            # 6: the picture as the page's background: an unsaved change. The phone then
            # sends the saved document: the save reminder asks first, and its Cancel keeps
            # the open document with the change.
            before = violet_pixels(screen, main)
            peer.command("background " + picture)
            if not peer.wait_line("sent background", STEP_TIMEOUT):
                fail("the peer did not send the background",
                     app.end() + b"\n--- peer ---\n" + peer.output())
            if not wait_for(lambda: violet_pixels(screen, main) > before + BACKGROUND_PIXELS,
                            STEP_TIMEOUT, app):
                fail("the phone's picture did not become the page's background", app.end())
            if not wait_settled(screen, area_box(page_area(main)), app):
                fail("the page did not hold still with its background", app.end())
            with_background = violet_pixels(screen, main)
            before = screen.pixels()
            peer.command("document " + saved)
            if not peer.wait_line("sent document", STEP_TIMEOUT):
                fail("the peer did not send the document",
                     app.end() + b"\n--- peer ---\n" + peer.output())
            reminder = wait_for(lambda: dialogs(screen, app), STEP_TIMEOUT, app)
            if not reminder:
                fail("the phone's document brought no save reminder over the unsaved change",
                     app.end())
            if not window_opened(screen, app, reminder[0], before):
                fail("the save reminder was not drawn", app.end())
            save_screenshot(screen, output_folder, "commands-reminder.png")
            keys_to(screen, reminder[0][0], "Escape")
            if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
                fail("Escape did not close the save reminder", app.end())
            # Nothing on the screen shows that no open follows: had the Cancel queued one, it
            # would replace the page within QUEUED_OPEN, so the page is watched that long and
            # the path fails as soon as it is replaced.
            wait_for(lambda: violet_pixels(screen, main) < with_background - BACKGROUND_PIXELS,
                     QUEUED_OPEN, app)
            if violet_pixels(screen, main) < with_background - BACKGROUND_PIXELS:
                fail("the phone's document replaced the open one after Cancel", app.end())

            # 7: "发送到手机" sends the selected picture as one favourite symbol.
            screen.focus(main[0])
            screen.click((placed[0] + placed[2]) // 2, (placed[1] + placed[3]) // 2)
            wait_selection(screen, app, main, True, "a click on the phone's picture")
            dialog = open_link_dialog(screen, app, main)
            button = wait_for(lambda: send_button(screen, dialog, SEND_BUTTON_ON), STEP_TIMEOUT,
                              app)
            if not button:
                fail("\"发送到手机\" is not on in the reopened dialog", app.end())
            screen.click(*button)
            count = peer.wait_line("favorite", STEP_TIMEOUT)
            if count != "favorites 1":
                fail("\"发送到手机\" did not send one favourite symbol (the peer got %r)"
                     % count, app.end() + b"\n--- peer ---\n" + peer.output())
            symbol = peer.wait_line("favorite", STEP_TIMEOUT)
            expected = "favorite symbol %d x %d " % PICTURE_SIZE
            if not symbol or not symbol.startswith(expected):
                fail("the favourite symbol does not carry the picture (the peer got %r)"
                     % symbol, app.end() + b"\n--- peer ---\n" + peer.output())
            print("peer: " + symbol)
            if not wait_settled(screen, window_box(dialog), app):
                fail("the link dialog did not hold still after the sending", app.end())
            save_screenshot(screen, output_folder, "commands-sent.png")

            # 8: with nothing selected, "发送到手机" sends the document instead.
            keys_to(screen, dialog[0], "Escape")
            if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
                fail("Escape did not close the link dialog", app.end())
            screen.focus(main[0])
            screen.click(placed[0] - EMPTY_SPOT, placed[3])
            wait_selection(screen, app, main, False, "a click on the empty page")
            dialog = open_link_dialog(screen, app, main)
            button = wait_for(lambda: send_button(screen, dialog, SEND_BUTTON_ON), STEP_TIMEOUT,
                              app)
            if not button:
                fail("\"发送到手机\" is not on in the reopened dialog", app.end())
            screen.click(*button)
            document = peer.wait_line("favorite", STEP_TIMEOUT)
            if not document or not document.startswith("favorite document ") or \
                    int(document.split()[-1]) <= 0:
                fail("\"发送到手机\" without a selection did not send the document (the peer "
                     "got %r)" % document, app.end() + b"\n--- peer ---\n" + peer.output())
            print("peer: " + document)

            # 9: the switch off ends the link.
            screen.click(dialog[1] + switch[0], dialog[2] + switch[1])
            if not peer.wait_line("ended", STEP_TIMEOUT):
                fail("the link did not end with the switch off",
                     app.end() + b"\n--- peer ---\n" + peer.output())
        finally:
            peer.end()

        keys_to(screen, dialog[0], "Escape")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Escape did not close the link dialog", app.end())
        # The background is saved into the named document, so nothing is left to ask about
        # once the save has finished.
        before_save = file_state(saved)
        keys_to(screen, main[0], "s", ["Control_L"])
        wait_save_finished(app, saved, before_save)
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")


def main():
    program, peer_program, output_folder = arguments(["PROGRAM", "PEER", "OUTPUT_FOLDER"])
    with screen_session(output_folder) as (folders, screen):
        commands_path(program, peer_program, folders, output_folder, screen)
    print("PASS: the peer linked from the QR code, its picture appeared on the page, and "
          "\"发送到手机\" with the picture selected gave the peer one favourite symbol with it, "
          "without a selection the document")


if __name__ == "__main__":
    main()
