#!/usr/bin/env python3
"""End-to-end path of a PDF export on the real program, driven by X input as a user would:

1. ZekraApp started on a document with three rectangles (red, green, blue) and a line of text
   shows it;
2. a click on the "文件" title opens the File menu (saved as "export_file_menu.png"), and a
   click on "导出" opens the export file dialog;
3. in the file dialog the user types a name, opens its file type list, types "p" for
   "PDF 文档 (*.pdf)" (the dialog saved as "export_file_dialog.png") and presses Enter: the
   export options open (saved as "export_options.png");
4. the user types 300 into the resolution field and presses Enter: the export runs, the
   options close and "<name>.pdf" appears;
5. pdfinfo reads one page of the page's size in points (800 x 600 pixels at 96 dpi: 600 x 450
   pt), pdftotext finds the text, and pdftoppm renders the page at 96 dpi: the rectangles are
   where the page shows them, in their colours, and the text's line has dark ink; the
   rendering is saved as "export_pdf_page.png";
6. the export is done again into a folder that is a full disk (a small tmpfs the script mounts
   in its own folder and fills): typed "full/<name>2" with the PDF filter, Enter, Enter: the
   export fails, the export options stay open showing the cause (saved as
   "export_failure.png"), the log names the full disk ("磁盘空间不足"), and the disk holds no
   file of the export; Escape closes the options (skipped with a note where mounting is not
   permitted);
7. Ctrl+Q ends the program with exit code 0.

Usage: zekraapp_export_path.py PROGRAM MAKE_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document). Needs poppler-utils
(pdfinfo, pdftotext, pdftoppm). Runs on the X display named by DISPLAY (the tests' Xvfb, no
window manager). Every wait is bounded; the program is killed if it outlives them.
"""
import errno
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    FILE_TITLE, STEP_TIMEOUT, Screen, TIMEOUT, arguments, fail, keys_to, main_takes_mouse,
    offscreen_environment, other_windows, red_box, save_screenshot, start, wait_for, wait_opened,
    window_box, window_drawn, window_opened)

DOCUMENT_TEXT = "Zekra 导出 PDF"
PICTURE_NAME = "drawing"
DPI = "300"
# "导出" in the open File menu, relative to the "文件" title: below nine entries of about 25.5
# pixels (the first centred 23 pixels under the title) and one separator of about 10.
EXPORT_ENTRY = (30, 23 + 9 * 25.5 + 10)
# The export options (ZExportDialog): its size, and its resolution field from its top left
# corner (the content starts at (17, 60); the field is the third item of the resolution row).
OPTIONS_SIZE = (580, 390)
# The file dialog's file type list: its row's centre above the dialog's bottom edge.
FILE_TYPE_ROW = 24
DPI_FIELD = (17 + 30 + 70 + 10 + 110 + 10 + 45, 60 + 14 + 44)
# The page: 800 x 600 pixels at the document's 96 dpi, so 600 x 450 points.
PAGE_POINTS = (600.0, 450.0)
# The document's rectangles (zekra_make_document) and its text line, in page pixels: a point
# inside each shape alone, with its colour as poppler renders it; the text's box.
SHAPES = [((120, 120), (255, 0, 0)), ((380, 280), (0, 160, 0)), ((600, 370), (0, 0, 255))]
TEXT_BOX = (100, 470, 660, 530)
# Seconds for the export itself: the whole document at 300 dpi, on a busy machine.
EXPORT_TIMEOUT = 60


def run(command, app=None):
    """Runs a poppler tool; gives its output as text, or fails with it."""
    if shutil.which(command[0]) is None:
        fail("%s is missing: install poppler-utils" % command[0], app.end() if app else b"")
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        fail("%s failed" % " ".join(command), done.stdout + (app.end() if app else b""))
    return done.stdout.decode("utf-8", "replace")


def make_document(make_program, folders):
    """The starting document: the three rectangles and the text line."""
    document = os.path.join(folders, "export.zis")
    made = subprocess.run([make_program, "--text", DOCUMENT_TEXT, document],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          env=offscreen_environment())
    if made.returncode != 0 or not os.path.isfile(document):
        fail("the starting document could not be made", made.stdout)
    return document


def new_window(screen, app, main, known, step, timeout=STEP_TIMEOUT):
    """Does step() (the user's input that opens a window) and gives the first shown window of
    the program that is neither the main window nor one of known (windows as other_windows
    gives them), once it is drawn (window_opened); None when none comes."""
    ids = {w[0].id for w in known}
    before = screen.pixels()
    step()
    found = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                              if w[0].id not in ids], timeout, before)
    return window_opened(screen, app, found[0][0], found[1]) if found else None


def choose_pdf(screen, app, main, dialog):
    """In the file dialog, opens its file type list (the bottom row, across the middle of the
    dialog), picks the entry that begins with "P", "PDF 文档 (*.pdf)", by typing it, and takes
    it with Enter; fails when the list does not open and close."""
    popup = new_window(screen, app, main, [dialog], lambda: screen.click(
        dialog[1] + dialog[3] // 2, dialog[2] + dialog[4] - FILE_TYPE_ROW))
    if popup is None:
        fail("a click on the file dialog's file type list did not open it", app.end())
    screen.key("p")
    screen.key("Return")
    if not wait_for(lambda: not [w for w in other_windows(screen, app, main)
                                 if w[0].id == popup[0].id], STEP_TIMEOUT, app):
        fail("Enter did not close the file type list", app.end())
    # The dialog shows the chosen type before it takes the next key.
    if window_drawn(screen, app, dialog) is None:
        fail("the file dialog did not settle with the chosen type", app.end())


class FullDisk:
    """A small tmpfs mounted on "full" in folders (None as path where mounting is not
    permitted), unmounted on the way out."""

    def __init__(self, folders):
        self.path = os.path.join(folders, "full")
        os.mkdir(self.path)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", self.path],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if done.returncode != 0:
            print("note: the full-disk step is skipped, a tmpfs cannot be mounted here: %s"
                  % done.stdout.decode("utf-8", "replace").strip())
            self.path = None

    def fill(self):
        """Writes a filler until the disk has no room left."""
        filler = os.open(os.path.join(self.path, "filler"), os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(filler, b"f" * 4096) > 0:
                pass
        except OSError as error:
            if error.errno != errno.ENOSPC:
                raise
        finally:
            os.close(filler)

    def files(self):
        return sorted(os.listdir(self.path))

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        if self.path is not None:
            subprocess.run(["umount", "-l", self.path])
        return False


def log_text(folders):
    """What the program has printed so far (its output file in folders)."""
    with open(os.path.join(folders, "export.txt"), "rb") as output:
        return output.read().decode("utf-8", "replace")


def open_export_dialog(screen, app, main):
    """File, then "导出": gives the file dialog."""
    screen.focus(main[0])
    title = (main[1] + FILE_TITLE[0], main[2] + FILE_TITLE[1])
    menu = new_window(screen, app, main, [], lambda: screen.click(*title))
    if menu is None:
        fail("a click on the File title opened no menu", app.end())
    # The menu closes as the file dialog opens.
    dialog = new_window(screen, app, main, [menu], lambda: screen.click(
        int(title[0] + EXPORT_ENTRY[0]), int(title[1] + EXPORT_ENTRY[1])))
    if dialog is None:
        fail("\"导出\" opened no file dialog", app.end())
    if not wait_for(lambda: not [w for w in other_windows(screen, app, main)
                                 if w[0].id == menu[0].id], STEP_TIMEOUT, app):
        fail("a click on \"导出\" did not close the File menu", app.end())
    return dialog, menu


def failed_export_path(screen, app, main, folders, output_folder, disk):
    """Step 6."""
    disk.fill()
    before = disk.files()
    dialog, _ = open_export_dialog(screen, app, main)
    screen.focus(dialog[0])
    screen.type_text("full/" + PICTURE_NAME + "2")
    choose_pdf(screen, app, main, dialog)
    options = new_window(screen, app, main, [dialog], lambda: screen.key("Return"))
    if options is None or (options[3], options[4]) != OPTIONS_SIZE:
        fail("Enter in the file dialog opened no export options (%s)" % (options,), app.end())
    screen.key("Return")
    # The program logs a failed export with its cause; the options stay open and show it.
    if not wait_for(lambda: "export failed:" in log_text(folders), EXPORT_TIMEOUT, app):
        fail("the export onto the full disk did not fail (%s)" % disk.files(), app.end())
    failure = [line for line in log_text(folders).splitlines() if "export failed:" in line]
    if not any("磁盘空间不足" in line for line in failure):
        fail("the failed export does not name the full disk: %s" % failure, app.end())
    if not [w for w in other_windows(screen, app, main) if w[0].id == options[0].id]:
        fail("the export options closed after a failed export, as after a written one",
             app.end())
    shown = window_drawn(screen, app, options)
    if shown is None:
        fail("the export options did not settle after the failure", app.end())
    save_screenshot(screen, output_folder, "export_failure.png", window_box(shown))
    if disk.files() != before:
        fail("the failed export left files on the disk: %s" % disk.files(), app.end())
    screen.key("Escape")
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("Escape did not close the export options after the failure", app.end())


def export_path(program, document, folders, output_folder, screen, disk):
    """Steps 1 to 4, 6 and 7; gives the written PDF."""
    app, main = start(program, folders, "export", screen, document)
    with app:
        if not wait_for(lambda: red_box(screen), TIMEOUT, app):
            fail("the document's page did not show its red rectangle", app.end())
        main = main_takes_mouse(screen, app, main)

        # 2: File, then "导出".
        screen.focus(main[0])
        title = (main[1] + FILE_TITLE[0], main[2] + FILE_TITLE[1])
        menu = new_window(screen, app, main, [], lambda: screen.click(*title))
        if menu is None:
            fail("a click on the File title opened no menu", app.end())
        save_screenshot(screen, output_folder, "export_file_menu.png")
        # The menu closes as the file dialog opens.
        dialog = new_window(screen, app, main, [menu], lambda: screen.click(
            int(title[0] + EXPORT_ENTRY[0]), int(title[1] + EXPORT_ENTRY[1])))
        if dialog is None:
            fail("\"导出\" opened no file dialog", app.end())
        if not wait_for(lambda: not [w for w in other_windows(screen, app, main)
                                     if w[0].id == menu[0].id], STEP_TIMEOUT, app):
            fail("a click on \"导出\" did not close the File menu", app.end())

        # 3: a name, the PDF filter, Enter.
        screen.focus(dialog[0])
        screen.type_text(PICTURE_NAME)
        choose_pdf(screen, app, main, dialog)
        save_screenshot(screen, output_folder, "export_file_dialog.png", window_box(dialog))
        options = new_window(screen, app, main, [dialog], lambda: screen.key("Return"))
        if options is None or (options[3], options[4]) != OPTIONS_SIZE:
            fail("Enter in the file dialog opened no export options (%s)" % (options,),
                 app.end())
        save_screenshot(screen, output_folder, "export_options.png", window_box(options))

        # 4: 300 typed into the resolution field; Enter ends the typing and exports.
        screen.click(options[1] + DPI_FIELD[0], options[2] + DPI_FIELD[1])
        screen.key("a", ["Control_L"])
        screen.type_text(DPI)
        screen.key("Return")
        pdf = os.path.join(folders, PICTURE_NAME + ".pdf")
        if not wait_for(lambda: os.path.isfile(pdf), EXPORT_TIMEOUT, app):
            fail("no \"%s.pdf\" was written (%s)" % (PICTURE_NAME, sorted(os.listdir(folders))),
                 app.end())
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("the export options did not close after the export", app.end())

        # 6: the same onto a full disk.
        if disk.path is not None:
            failed_export_path(screen, app, main, folders, output_folder, disk)

        # 7: Ctrl+Q; nothing was changed, so no reminder.
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")
    return pdf


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB PNG as pdftoppm writes it."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 8
    width = height = 0
    idat = b""
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[:4], "big"), int.from_bytes(body[4:8], "big")
            if body[8] != 8 or body[9] != 2:
                fail("pdftoppm wrote a PNG that is not 8-bit RGB")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        for x in range(stride):
            left = row[x - 3] if x >= 3 else 0
            up = previous[x]
            corner = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[x] = (row[x] + (left if pa <= pb and pa <= pc else
                                    up if pb <= pc else corner)) & 255
        rows.append(row)
        previous = row
    return width, height, rows


def check_pdf(pdf, output_folder):
    """Step 5."""
    info = run(["pdfinfo", pdf])
    pages = re.search(r"^Pages:\s+(\d+)", info, re.M)
    size = re.search(r"^Page size:\s+([\d.]+) x ([\d.]+) pts", info, re.M)
    if not pages or pages.group(1) != "1" or not size:
        fail("pdfinfo does not read one page with its size:\n" + info)
    points = (float(size.group(1)), float(size.group(2)))
    if abs(points[0] - PAGE_POINTS[0]) > 1 or abs(points[1] - PAGE_POINTS[1]) > 1:
        fail("the PDF page is %s pt, not %s" % (points, PAGE_POINTS))
    text = run(["pdftotext", pdf, "-"])
    if DOCUMENT_TEXT not in " ".join(text.split()):
        fail("pdftotext does not find \"%s\" in the PDF: %r" % (DOCUMENT_TEXT, text))

    base = os.path.join(output_folder, "export_pdf_page")
    run(["pdftoppm", "-r", "96", "-png", "-singlefile", pdf, base])
    width, height, rows = read_png(base + ".png")
    if abs(width - 800) > 1 or abs(height - 600) > 1:
        fail("pdftoppm at 96 dpi renders %d x %d, not the page's 800 x 600" % (width, height))
    for (x, y), colour in SHAPES:
        shown = tuple(rows[y][x * 3:x * 3 + 3])
        if any(abs(a - b) > 12 for a, b in zip(shown, colour)):
            fail("the PDF shows %s at (%d, %d), not the rectangle's %s" % (shown, x, y, colour))
    left, top, right, bottom = TEXT_BOX
    ink = sum(1 for y in range(top, bottom) for x in range(left, right)
              if max(rows[y][x * 3:x * 3 + 3]) < 100)
    if ink < 50:
        fail("the PDF shows no text in its line %s (%d dark pixels)" % (TEXT_BOX, ink))
    print("screenshot: " + base + ".png")
    return points, ink


def main():
    program, make_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        with FullDisk(folders) as disk:
            pdf = export_path(program, document, folders, output_folder, screen, disk)
            failed = disk.path is not None
        screen.close()
        points, ink = check_pdf(pdf, output_folder)
    print("PASS: File -> 导出, \"PDF 文档\", 300 dpi typed: one page of %g x %g pt whose text "
          "reads back and whose rendering shows the three rectangles and %d pixels of text%s"
          % (points[0], points[1], ink,
             "; onto a full disk the export fails, stays open with its cause and writes nothing"
             if failed else ""))


if __name__ == "__main__":
    main()
