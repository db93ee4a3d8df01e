#!/usr/bin/env python3
"""End-to-end path of every command the phone sends, with the companion as the phone, against
the real program, driven by X input as a user would:

1. ZekraApp started without a document (its link on 127.0.0.1, on a free port); the welcome
   dialog's new-document tile and Enter make a new page; "手机互联" and its switch show the QR
   code ("cmd-waiting.png");
2. the companion starts with "--pair cmd-waiting.png --photo PHOTO" (a dark disc on a noisy
   light ground) and links; "框选矩形" and a drag around the disc cut the disc out
   ("cmd-companion-matted.png");
3. "发送形状" (CreateShape): a blue disc in the middle of the page ("cmd-shape.png");
4. "发送图片" (AddImage): the cut-out, trimmed to the disc, lands centred over the blue disc and
   covers it ("cmd-picture.png");
5. "作为纹理" (AddTexture): the selected picture takes the cut-out as its texture: the page
   changes ("cmd-texture.png");
6. "作为画布" (AddCanvas): the cut-out is added once more and made a canvas picture: the window
   changes ("cmd-canvas.png");
7. the tools column's canvas button and a drag left of the pictures make a canvas; a double
   click starts its editor, whose panel shows the canvas modes; the panel's red swatch and a
   drag paint a red stroke;
8. "取色" and a click on the disc pick its colour (the first swatch shows it); "发送颜色"
   (PickColors) sends it ("cmd-colours.png"); the canvas panel's colour picker opens a colour
   bubble whose recently used colours now hold the disc's colour ("cmd-colours-desktop.png");
9. "作为笔形" (SetPenShape): the canvas pen takes the cut-out as its shape: the panel's brush
   tips no longer name the pen's picture, and the next drag paints a stroke in the disc's own
   colours, not in the red paint colour ("cmd-pen.png"); F4 leaves the canvas editor;
10. "作为背景" (SetBackground): the page's background becomes the disc, stretched over the page
   ("cmd-background.png");
11. "电脑页面图片" (RequestShareImage): the companion shows the picture of the desktop's page
    under "电脑页面", with the page's blue and dark parts ("cmd-companion-share.png");
12. on the desktop, "发送到手机" with a symbol selected sends a favourite symbol: the
    companion's library gains a symbol, listed under "收藏的符号"
    ("cmd-companion-favourites.png"); with nothing selected it sends the document, which the
    companion shows in its page view under "收到的文档" ("cmd-companion-document.png");
13. "新建文档" (CreateDocument): the desktop has unsaved changes, so its save reminder opens
    ("cmd-create-document.png"); Escape keeps the page;
14. "发送文档" (ClientDocument) sends the companion's document back: the save reminder opens
    again, and its "不保存" opens the document as a new, untitled one: the title reads "新建文档"
    without the mark of unsaved changes ("cmd-client-document.png"); its first Save asks where:
    Ctrl+S opens the save dialog ("cmd-client-document-save.png"), a typed name and Enter save
    it under the user's documents and the title takes the name
    ("cmd-client-document-saved.png"); no file of the link's temporary folder is written;
15. the companion ends on the close request; ZekraApp is killed.

Usage: zekra_companion_commands_path.py PROGRAM COMPANION OUTPUT_FOLDER
Runs on the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is
bounded; the programs are killed if they outlive them.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    EXIT_TIMEOUT, LINK_TIMEOUT, Program, SEND_BUTTON_ON, STEP_TIMEOUT, TIMEOUT, area_box, arguments,
    colour_box, fail, find_saved, keys_to, new_page_from_welcome, open_link_dialog, other_windows,
    picture_changed, save_screenshot, screen_session, send_button, shipped_resources_copy,
    show_link_code, start, wait_for, wait_for_welcome, wait_opened, wait_settled, window_box,
    window_gone, window_opened, write_link_settings)
from zekra_companion_path import (  # noqa: E402
    BLUE, COMPANION_TITLE, DISC, GROUND, MARK_FROM, MARK_RECT_BUTTON, MARK_TO, PHOTO_TOLERANCE,
    YELLOW, both_outputs, colour_stats, write_photo)
from zekraapp_canvas_path import ICON_ORANGE, PEN_ICON, RED, at  # noqa: E402
from zekraapp_map_path import drag_held, drag_selecting  # noqa: E402
from zekraapp_military_path import double_click  # noqa: E402
from zekraapp_selection_path import page_area  # noqa: E402
from zekraapp_tools import click_end_creator, strip_area  # noqa: E402

# The companion's window, from its top left corner: the right-hand part starts 280 pixels in;
# buttons are 100 x 30 with 8 pixels between them. The page tabs are the third row from the
# top (y 86); from the bottom, the outputs row (10 pixels up) and the command row above it.
BUTTON_STEP = 108
TABS_Y = 86 + 15
OUTPUT_FROM_BOTTOM = 10 + 15
COMMAND_FROM_BOTTOM = 10 + 30 + 8 + 15
OUTPUTS = ["sendShape", "sendPicture", "collectShape", "canvas", "texture", "background",
           "newDocument", "penShape"]
TABS = ["cut", "share", "document", "favourites"]
# "不保存" of the save reminder, from the reminder's bottom right corner.
DONT_SAVE_FROM_CORNER = (149, 25)
# The command row: "取色", eight colour swatches of 22 pixels 8 apart, then its buttons.
SWATCHES_WIDTH = 8 * 30
COMMANDS = {"pick": 280 + 50,
            "sendColours": 280 + BUTTON_STEP + SWATCHES_WIDTH + 50,
            "shareImage": 280 + 2 * BUTTON_STEP + SWATCHES_WIDTH + 50,
            "sendDocument": 280 + 3 * BUTTON_STEP + SWATCHES_WIDTH + 50}


# The canvas made for the pen shape, as shares of the page view: left of and above the pictures
# in the page's middle.
CANVAS_FROM, CANVAS_TO = (0.2, 0.1), (0.42, 0.35)
# The strokes on it, as shares of the canvas: the first with the red paint, the second with the
# phone's pen shape.
RED_STROKE_ROW, PEN_STROKE_ROW = 0.3, 0.7
STROKE_FROM, STROKE_TO = 0.15, 0.85
# The canvas panel's colour picker (86 x 25) stands 4 pixels above its swatch row, whose third
# swatch is the red one (13 pixels, 2 apart).
PICKER_FROM_RED_SWATCH = (-2 * 15 + 43, -4 - 13)
# A stroke in the disc's own colours: its dabs, scaled down from the noisy disc, are within
# this much of the disc's colour.
STROKE_TOLERANCE = 30
# The name the received document is saved under.
SAVED_NAME = "document from the phone"


def output_button(window, name):
    return (window[1] + 280 + OUTPUTS.index(name) * BUTTON_STEP + 50,
            window[2] + window[4] - OUTPUT_FROM_BOTTOM)


def command_button(window, name):
    return window[1] + COMMANDS[name], window[2] + window[4] - COMMAND_FROM_BOTTOM


def tab_button(window, name):
    return window[1] + 280 + TABS.index(name) * BUTTON_STEP + 50, window[2] + TABS_Y


def link_files():
    """The files in the link's temporary folder, with their sizes and times."""
    folder = os.path.join(tempfile.gettempdir(), "ks_temp_path-%d" % os.getuid(), "TempPath",
                          "tm")
    return {path: (os.stat(path).st_size, os.stat(path).st_mtime_ns)
            for path in glob.glob(os.path.join(folder, "*"))}


def symbol_folders(resources):
    return {root for root, _dirs, files in os.walk(resources) if "info.ini" in files}


class Path:
    def __init__(self, program, companion_program, folders, output_folder, screen):
        self.program = program
        self.companion_program = companion_program
        self.folders = folders
        self.output = output_folder
        self.screen = screen
        self.app = self.main = self.companion = self.window = None

    def outputs(self):
        return both_outputs(self.app, self.companion) if self.companion else self.app.end()

    def fail(self, message):
        fail(message, self.outputs())

    def shot(self, name, box):
        save_screenshot(self.screen, self.output, name, box)

    def page_box(self):
        area = page_area(self.main)
        return area[0], area[1], area[2] - area[0], area[3] - area[1]

    def page_stats(self, colour, tolerance=12):
        return colour_stats(self.screen, self.page_box(), colour, tolerance, step=2)

    def on_companion(self, point):
        """A click on the companion's window at point; the desktop's window is raised after
        it, so that its page shows the answer."""
        self.screen.raise_window(self.window[0])
        self.screen.click(*point)
        self.screen.raise_window(self.main[0])

    def desktop_answer(self, point, what, check):
        """Clicks point on the companion and waits until check() holds on the desktop; fails
        naming what otherwise."""
        self.on_companion(point)
        found = wait_for(check, STEP_TIMEOUT, self.app)
        if not found:
            self.fail("the desktop shows no answer to " + what)
        if not wait_settled(self.screen, window_box(self.main), self.app):
            self.fail("the desktop did not hold still after " + what)
        return found

    def changed_after(self, point, what, box):
        before = self.screen.grab(box)
        self.on_companion(point)
        if picture_changed(self.screen, box, before, self.app) is None:
            self.fail("the desktop did not change after " + what)
        wait_settled(self.screen, window_box(self.main), self.app)

    def strip_changed_after(self, point, what):
        """Clicks point (on the desktop) and waits until the property strip shows the change."""
        strip = area_box(strip_area(self.main))
        before = self.screen.grab(strip)
        self.screen.click(*point)
        if picture_changed(self.screen, strip, before, self.app) is None:
            self.fail("the canvas panel did not change after " + what)
        wait_settled(self.screen, strip, self.app)

    def stroke_count(self, box, colour, tolerance=40):
        return colour_stats(self.screen, box, colour, tolerance, step=2)[1]

    def used_colour_pixels(self, swatch):
        """Opens the colour bubble of the canvas panel's colour picker and gives its window and
        the number of its pixels near the disc's colour (its recently used colours among
        them); Escape closes it again."""
        screen, app = self.screen, self.app
        screen.raise_window(self.main[0])
        before = screen.pixels()
        screen.click(swatch[0] + PICKER_FROM_RED_SWATCH[0], swatch[1] + PICKER_FROM_RED_SWATCH[1])
        popup = wait_opened(screen, app, lambda: other_windows(screen, app, self.main),
                            STEP_TIMEOUT, before)
        shown = window_opened(screen, app, popup[0][0], popup[1]) if popup else None
        if shown is None:
            self.fail("the canvas panel's colour picker opened no colour bubble")
        wait_settled(screen, window_box(shown), app)
        count = colour_stats(screen, window_box(shown), DISC, STROKE_TOLERANCE)[1]
        return shown, count

    def close_popup(self, popup, what):
        keys_to(self.screen, popup[0], "Escape")
        if not wait_for(lambda: not other_windows(self.screen, self.app, self.main),
                        STEP_TIMEOUT, self.app):
            self.fail("Escape did not close " + what)

    def canvas_steps(self, window, picture):
        """Steps 7 to 9: a canvas made and edited on the desktop, painted red; the colour the
        companion picks and sends in the canvas panel's recently used colours; the pen shape it
        sends paints the next stroke in the disc's own colours."""
        screen, app, main = self.screen, self.app, self.main
        main_box = window_box(main)
        screen.raise_window(main[0])
        # 7: the canvas's button at the end of the tools column, a drag, a double click.
        click_end_creator(screen, app, main, ICON_ORANGE, 20, "canvas", self.output,
                          "cmd-failed.png")
        view = page_area(main)
        start_point, end_point = at(view, *CANVAS_FROM), at(view, *CANVAS_TO)
        if not drag_selecting(screen, app, main, start_point, end_point):
            self.shot("cmd-failed.png", None)
            self.fail("the drag made no canvas: the property strip did not change")
        area = start_point + end_point
        inside = (area[0] + 4, area[1] + 4, area[2] - area[0] - 8, area[3] - area[1] - 8)
        upper = (inside[0], inside[1], inside[2], inside[3] // 2)
        lower = (inside[0], inside[1] + inside[3] // 2, inside[2], inside[3] - inside[3] // 2)
        double_click(screen, *at(area, 0.5, 0.5))
        if not wait_for(lambda: colour_box(screen, None, strip_area(main), PEN_ICON,
                                           tolerance=3), STEP_TIMEOUT, app):
            self.shot("cmd-failed.png", None)
            self.fail("the canvas panel shows no mode buttons")
        wait_settled(screen, area_box(strip_area(main)), app)
        swatch = colour_box(screen, None, strip_area(main), RED, tolerance=3)
        if swatch is None:
            self.fail("the canvas panel shows no red swatch")
        self.strip_changed_after(((swatch[0] + swatch[2]) // 2, (swatch[1] + swatch[3]) // 2),
                                 "a click on its red swatch")
        drag_held(screen, at(area, STROKE_FROM, RED_STROKE_ROW),
                  at(area, STROKE_TO, RED_STROKE_ROW), steps=24)
        if not wait_for(lambda: self.stroke_count(upper, RED) > 100, STEP_TIMEOUT, app):
            self.shot("cmd-failed.png", None)
            self.fail("the drag on the canvas painted no red stroke")
        if self.stroke_count(inside, DISC, STROKE_TOLERANCE) > 20:
            self.fail("the canvas shows the disc's colour before the pen shape came")

        # 8: PickColors: the disc's colour picked in the companion and sent; the desktop's
        # colour bubbles show it among the recently used colours.
        popup, before = self.used_colour_pixels(swatch)
        self.close_popup(popup, "the colour bubble")
        screen.raise_window(window[0])
        screen.click(*command_button(window, "pick"))
        screen.click(picture[0] + picture[2] // 2, picture[1] + picture[3] // 2)
        picked = (window[1] + 280 + BUTTON_STEP + 11, window[2] + window[4] - COMMAND_FROM_BOTTOM)
        if not wait_for(lambda: colour_stats(screen, (picked[0] - 5, picked[1] - 5, 10, 10),
                                             DISC, 40)[1] > 20, STEP_TIMEOUT, self.companion):
            self.fail("a click with \"取色\" on the disc picked no colour")
        screen.click(*command_button(window, "sendColours"))
        self.shot("cmd-colours.png", window_box(window))

        def recent_colour():
            found = self.used_colour_pixels(swatch)
            if found[1] >= before + 200:
                return found
            self.close_popup(found[0], "the colour bubble")
            return None
        shown = wait_for(recent_colour, STEP_TIMEOUT, app)
        if not shown:
            self.fail("the colour bubble does not show the colour the companion sent")
        print("disc-coloured pixels in the colour bubble: %d before the colours, %d after"
              % (before, shown[1]))
        self.shot("cmd-colours-desktop.png", window_box(shown[0]))
        self.shot("cmd-colours-desktop-window.png", None)
        self.close_popup(shown[0], "the colour bubble")

        # 9: SetPenShape: the panel's brush tips no longer name the pen's picture, and the
        # next stroke paints in the disc's own colours, not in the red paint colour.
        strip = area_box(strip_area(main))
        panel_before = screen.grab(strip)
        self.on_companion(output_button(window, "penShape"))
        if picture_changed(screen, strip, panel_before, app) is None:
            self.fail("the canvas panel did not change after \"作为笔形\"")
        wait_settled(screen, main_box, app)
        drag_held(screen, at(area, STROKE_FROM, PEN_STROKE_ROW),
                  at(area, STROKE_TO, PEN_STROKE_ROW), steps=24)
        if not wait_for(lambda: self.stroke_count(lower, DISC, STROKE_TOLERANCE) > 100,
                        STEP_TIMEOUT, app):
            self.shot("cmd-failed.png", None)
            self.fail("the stroke after \"作为笔形\" does not paint in the disc's colours")
        red = self.stroke_count(lower, RED)
        if red > 10:
            self.fail("the stroke after \"作为笔形\" painted %d red pixels" % red)
        screen.move(main[1] + main[3] // 2, main[2] + main[4] - 20)
        wait_settled(screen, main_box, app)  # no brush outline left on the canvas
        self.shot("cmd-pen.png", main_box)
        # F4 leaves the canvas editor: the panel's controls turn off.
        panel_before = screen.grab(strip)
        keys_to(screen, main[0], "F4")
        if picture_changed(screen, strip, panel_before, app) is None:
            self.fail("F4 did not leave the canvas editor")
        wait_settled(screen, main_box, app)

    def run(self):
        screen = self.screen
        write_link_settings()
        photo = os.path.join(self.folders, "disc photo.png")
        write_photo(photo)
        # The shipped library, whose brush tips the canvas pen starts with.
        resources = shipped_resources_copy(self.program, self.folders, "commands-path")
        self.app, self.main = start(self.program, self.folders, "commands-path", screen,
                                    resources=resources)
        with self.app:
            welcome = wait_for_welcome(screen, self.app)
            new_page_from_welcome(screen, self.app, self.main, welcome)
            if not wait_settled(screen, window_box(self.main), self.app):
                self.fail("the new page did not hold still")
            dialog = open_link_dialog(screen, self.app, self.main)
            show_link_code(screen, self.app, dialog)
            waiting = save_screenshot(screen, self.output, "cmd-waiting.png")
            before = screen.pixels()
            self.companion = Program(self.companion_program, self.folders, "companion",
                                     program_arguments=["--pair", waiting, "--photo", photo])
            try:
                self.steps(dialog, before)
            finally:
                self.companion.end()
                # The companion's output beside the screenshots, for a look after the run.
                shutil.copy(self.companion.output_file.name,
                            os.path.join(self.output, "cmd-companion-output.txt"))
                print("companion exit code: %s" % self.companion.process.returncode)
                if os.path.exists(os.path.join(self.folders, "core.dmp")):
                    shutil.copy(os.path.join(self.folders, "core.dmp"),
                                os.path.join(self.output, "cmd-core.dmp"))
        self.app.end()

    def steps(self, dialog, before):
        screen, app = self.screen, self.app
        found = wait_for(lambda: [w for w in screen.windows(self.companion.process.pid)
                                  if screen.title(w[0]) == COMPANION_TITLE], TIMEOUT,
                         self.companion)
        if not found:
            self.fail("the companion showed no window")
        self.window = window = found[0]
        if not window_opened(screen, self.companion, window, before, TIMEOUT):
            self.fail("the companion's window was not drawn")
        screen.raise_window(dialog[0])
        if not wait_for(lambda: send_button(screen, dialog, SEND_BUTTON_ON), LINK_TIMEOUT, app):
            self.fail("the companion did not link")
        keys_to(screen, dialog[0], "Escape")
        if not wait_for(lambda: not other_windows(screen, app, self.main), STEP_TIMEOUT, app):
            self.fail("Escape did not close the link dialog")

        # 2: the disc cut out.
        screen.raise_window(window[0])
        ground, ground_count = wait_for(
            lambda: (lambda s: s if s[1] > 10000 else None)(
                colour_stats(screen, window_box(window), GROUND, PHOTO_TOLERANCE)),
            STEP_TIMEOUT, self.companion) or (None, 0)
        if not ground:
            self.fail("the companion does not show the photograph")
        picture = (ground[0], ground[1], ground[2] - ground[0] + 1, ground[3] - ground[1] + 1)
        screen.click(window[1] + MARK_RECT_BUTTON[0], window[2] + MARK_RECT_BUTTON[1])
        screen.drag((int(picture[0] + picture[2] * MARK_FROM),
                     int(picture[1] + picture[3] * MARK_FROM)),
                    (int(picture[0] + picture[2] * MARK_TO),
                     int(picture[1] + picture[3] * MARK_TO)))
        if not wait_for(lambda: colour_stats(screen, picture, GROUND, PHOTO_TOLERANCE)[1]
                        < ground_count * 0.05, TIMEOUT, self.companion):
            self.fail("the marked rectangle did not cut the disc out")
        # The outline the shape command sends shows in the preview once it is traced.
        if not wait_for(lambda: colour_stats(screen, window_box(window), YELLOW, 10)[1] > 100,
                        STEP_TIMEOUT, self.companion):
            self.fail("the outline preview shows no outline")
        wait_settled(screen, window_box(window), self.companion)
        self.shot("cmd-companion-matted.png", window_box(window))
        main_box = window_box(self.main)

        # 3: CreateShape: a blue disc in the middle of the page.
        shape = self.desktop_answer(output_button(window, "sendShape"), "\"发送形状\"",
                                    lambda: (lambda s: s if s[1] > 1000 else None)(
                                        self.page_stats(BLUE)))
        self.shot("cmd-shape.png", main_box)
        blue = shape[1]
        bounds = shape[0]
        page = self.page_box()
        centre = ((bounds[0] + bounds[2]) / 2, (bounds[1] + bounds[3]) / 2)
        print("blue shape %s, centre %s, page view %s" % (bounds, centre, page))

        # 4: AddImage: the trimmed disc centred over the blue one, covering it.
        self.desktop_answer(output_button(window, "sendPicture"), "\"发送图片\"",
                            lambda: self.page_stats(BLUE)[1] < blue * 0.2)
        self.shot("cmd-picture.png", main_box)

        # 5: AddTexture on the selected picture; 6: AddCanvas.
        self.changed_after(output_button(window, "texture"), "\"作为纹理\"", self.page_box())
        self.shot("cmd-texture.png", main_box)
        self.changed_after(output_button(window, "canvas"), "\"作为画布\"", main_box)
        self.shot("cmd-canvas.png", main_box)
        # 7 to 9: a canvas edited, PickColors, SetPenShape.
        self.canvas_steps(window, picture)

        # 10: SetBackground: the disc stretched over the page.
        dark_before = self.page_stats(DISC, PHOTO_TOLERANCE)[1]
        self.desktop_answer(output_button(window, "background"), "\"作为背景\"",
                            lambda: self.page_stats(DISC, PHOTO_TOLERANCE)[1]
                            > dark_before + 20000)
        self.shot("cmd-background.png", main_box)

        # 11: RequestShareImage: the desktop's page in the companion.
        screen.raise_window(window[0])
        screen.click(*command_button(window, "shareImage"))
        share = wait_for(lambda: colour_stats(screen, window_box(window), DISC,
                                              PHOTO_TOLERANCE, step=2)[1] > 5000,
                         STEP_TIMEOUT, self.companion)
        if not share:
            self.fail("the companion does not show the desktop's page")
        wait_settled(screen, window_box(window), self.companion)
        self.shot("cmd-companion-share.png", window_box(window))

        # 12: favourites from the desktop: the selected symbol, then the document.
        symbols_before = symbol_folders(self.companion.resources)
        screen.raise_window(self.main[0])
        link = open_link_dialog(screen, app, self.main)
        # The dialog may still be fading in.
        button = wait_for(lambda: send_button(screen, link, SEND_BUTTON_ON), STEP_TIMEOUT, app)
        if not button:
            self.shot("cmd-failed.png", None)
            self.fail("\"发送到手机\" is not on with the companion linked")
        screen.click(*button)
        if not wait_for(lambda: symbol_folders(self.companion.resources) - symbols_before,
                        STEP_TIMEOUT, self.companion):
            self.fail("the favourite symbol did not reach the companion's library")
        keys_to(screen, link[0], "Escape")
        wait_for(lambda: not other_windows(screen, app, self.main), STEP_TIMEOUT, app)
        screen.raise_window(window[0])
        screen.click(*tab_button(window, "favourites"))
        wait_settled(screen, window_box(window), self.companion)
        self.shot("cmd-companion-favourites.png", window_box(window))

        # Nothing selected (Escape on the page view), then the document.
        screen.raise_window(self.main[0])
        keys_to(screen, self.main[0], "Escape")
        screen.click(self.page_box()[0] + 5, self.page_box()[1] + 5)
        screen.raise_window(self.main[0])
        link = open_link_dialog(screen, app, self.main)
        button = wait_for(lambda: send_button(screen, link, SEND_BUTTON_ON), STEP_TIMEOUT, app)
        if not button:
            self.shot("cmd-failed.png", None)
            self.fail("\"发送到手机\" is not on for the document")
        screen.click(*button)
        keys_to(screen, link[0], "Escape")
        wait_for(lambda: not other_windows(screen, app, self.main), STEP_TIMEOUT, app)
        screen.raise_window(window[0])
        screen.click(*tab_button(window, "document"))
        if not wait_for(lambda: colour_stats(screen, window_box(window), DISC, PHOTO_TOLERANCE,
                                             step=2)[1] > 3000, STEP_TIMEOUT, self.companion):
            self.fail("the companion shows no received document")
        wait_settled(screen, window_box(window), self.companion)
        self.shot("cmd-companion-document.png", window_box(window))

        # 13: CreateDocument with unsaved changes: the save reminder.
        before = screen.pixels()
        self.on_companion(output_button(window, "newDocument"))
        reminder = wait_opened(screen, app, lambda: other_windows(screen, app, self.main),
                               STEP_TIMEOUT, before)
        if not reminder:
            self.fail("\"新建文档\" brought no save reminder over the unsaved page")
        # The desktop's window was raised over the companion after the click and may cover the
        # reminder, which a window manager would keep above it.
        screen.raise_window(reminder[0][0][0])
        shown = window_opened(screen, app, reminder[0][0], reminder[1])
        if shown is None:
            self.fail("the save reminder did not settle on the screen")
        self.shot("cmd-create-document.png", None)
        picture = screen.grab(window_box(shown))
        keys_to(screen, shown[0], "Escape")
        # The next step opens the same reminder in the same place.
        if not window_gone(screen, app, shown, picture):
            self.fail("Escape did not close the save reminder")

        # 14: the companion's document back: the save reminder again, and "不保存" opens it as
        # a new, untitled document (the title no longer ends in "*").
        title = (self.main[1], self.main[2], self.main[3], 30)
        title_before = screen.grab(title)
        files_before = link_files()
        before = screen.pixels()
        self.on_companion(command_button(window, "sendDocument"))
        reminder = wait_opened(screen, app, lambda: other_windows(screen, app, self.main),
                               STEP_TIMEOUT, before)
        if not reminder:
            self.fail("the document sent back brought no save reminder over the unsaved page")
        screen.raise_window(reminder[0][0][0])
        shown = window_opened(screen, app, reminder[0][0], reminder[1])
        if shown is None:
            self.shot("cmd-failed.png", None)
            self.fail("the save reminder for the document sent back did not settle on the "
                      "screen")
        screen.click(shown[1] + shown[3] - DONT_SAVE_FROM_CORNER[0],
                     shown[2] + shown[4] - DONT_SAVE_FROM_CORNER[1])
        if not wait_for(lambda: not other_windows(screen, app, self.main), STEP_TIMEOUT, app):
            self.fail("\"不保存\" did not close the save reminder")
        if picture_changed(screen, title, title_before, app) is None:
            self.fail("the document sent back did not open on the desktop")
        wait_settled(screen, window_box(self.main), app)
        opened = link_files()
        screen.raise_window(self.main[0])
        wait_settled(screen, window_box(self.main), app)
        self.shot("cmd-client-document.png", window_box(self.main))
        # Its first Save asks where: Ctrl+S opens the save dialog; a typed name and Enter save
        # it there, and the title takes the name.
        title_before = screen.grab(title)
        before = screen.pixels()
        keys_to(screen, self.main[0], "s", ["Control_L"])
        save = wait_opened(screen, app, lambda: other_windows(screen, app, self.main),
                           STEP_TIMEOUT, before)
        save = window_opened(screen, app, save[0][0], save[1]) if save else None
        if save is None:
            self.shot("cmd-failed.png", None)
            self.fail("Ctrl+S on the received document opened no save dialog")
        self.shot("cmd-client-document-save.png", None)
        screen.focus(save[0])
        screen.type_text(SAVED_NAME)
        screen.key("Return")
        if not wait_for(lambda: not other_windows(screen, app, self.main), STEP_TIMEOUT, app):
            self.fail("Enter did not close the save dialog")
        saved = wait_for(lambda: find_saved(self.folders, SAVED_NAME), STEP_TIMEOUT, app)
        if not saved:
            self.fail("the received document was not saved as \"%s.zis\"" % SAVED_NAME)
        if picture_changed(screen, title, title_before, app) is None:
            self.fail("the title did not take the saved document's name")
        wait_settled(screen, window_box(self.main), app)
        self.shot("cmd-client-document-saved.png", window_box(self.main))
        after = link_files()
        changed = [path for path, state in after.items()
                   if path in opened and opened[path] != state]
        if changed:
            self.fail("files of the link's folder were written: %s" % changed)
        print("link files before the document: %d, after it opened: %d; saved as %s"
              % (len(files_before), len(opened), saved))

        # 15: the companion ends.
        screen.send_close_request(window[0])
        try:
            self.companion.process.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail("the companion did not end within %d s of the close request"
                      % EXIT_TIMEOUT)
        if self.companion.process.returncode != 0:
            self.fail("the companion ended with code %d" % self.companion.process.returncode)


def main():
    program, companion_program, output_folder = arguments(
        ["PROGRAM", "COMPANION", "OUTPUT_FOLDER"])
    with screen_session(output_folder) as (folders, screen):
        Path(program, companion_program, folders, output_folder, screen).run()
    print("PASS: the companion sent each of the ten commands with its answer on the desktop, "
          "and showed the favourite and the document the desktop sent")


if __name__ == "__main__":
    main()
