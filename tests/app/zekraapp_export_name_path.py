#!/usr/bin/env python3
"""End-to-end path of the export dialog's file name on the real program, driven by X input:

1. ZekraApp started on "export.zis" shows its page;
2. File -> "导出" opens the export file dialog, which proposes the document's name with the
   first filter's suffix: Enter takes it as it stands, the export options open (saved as
   "export_name_options.png"), Enter exports, and "export.png" is written beside the document
   (the documents folder, where the first export dialog opens), a PNG of the page's 800 x 600
   pixels;
3. Ctrl+E, "x.pdf" typed over the proposed name while the dialog shows the picture filter, and
   Enter: the typed suffix chooses the format, so the options export "x.pdf", a PDF, and no
   "x.pdf.png" is made;
4. Ctrl+E, "x.pdf" typed again, Enter: the program asks before it replaces the file (saved as
   "export_name_question.png"); Escape declines and "x.pdf" stays as it was; the same once more
   with Enter on the question: the options open and the file is replaced;
5. Ctrl+Q ends the program with exit code 0.

Usage: zekraapp_export_name_path.py PROGRAM MAKE_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document). Runs on the X display named
by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the program is killed if
it outlives them.
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, TIMEOUT, arguments, fail, file_replaced, file_state, keys_to,
    main_takes_mouse, other_windows, red_box, save_screenshot, start, wait_for, window_box)
from zekraapp_export_path import (  # noqa: E402
    EXPORT_TIMEOUT, OPTIONS_SIZE, make_document, new_window)
from zekraapp_export_path import open_export_dialog as open_export_dialog_from_menu  # noqa: E402

# The document's page: 800 x 600 pixels at 96 dpi, so a PNG of that size at the document's own
# resolution.
PAGE_PIXELS = (800, 600)


def closed(screen, app, main):
    """Waits until the program shows no window but its main window."""
    return wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app)


def open_export_dialog(screen, app, main, via_menu):
    """Opens the export file dialog from the File menu or with Ctrl+E; gives it, drawn."""
    if via_menu:
        dialog = open_export_dialog_from_menu(screen, app, main)[0]
    else:
        dialog = new_window(screen, app, main, [],
                            lambda: keys_to(screen, main[0], "e", ["Control_L"]))
        if dialog is None:
            fail("Ctrl+E opened no file dialog", app.end())
    screen.focus(dialog[0])
    return dialog


def next_window(screen, app, main, dialog, what):
    """Enter in the file dialog; gives the window that follows, drawn: the export options or a
    question."""
    shown = new_window(screen, app, main, [dialog], lambda: screen.key("Return"))
    if shown is None:
        fail("Enter in the file dialog opened no %s" % what, app.end())
    return shown


def export_with_options(screen, app, main, options, path, before=None):
    """Enter in the export options exports; waits for path to be written (replaced, when
    before is its earlier state) and the options to close."""
    if (options[3], options[4]) != OPTIONS_SIZE:
        fail("the window after the file dialog is no export options (%s)" % (options,),
             app.end())
    screen.focus(options[0])
    screen.key("Return")
    if before is None:
        written = wait_for(lambda: os.path.isfile(path), EXPORT_TIMEOUT, app)
    else:
        written = file_replaced(path, before, app, EXPORT_TIMEOUT)
    if not written:
        fail("the export options did not write %s (%s)"
             % (path, sorted(os.listdir(os.path.dirname(path)))), app.end())
    if not closed(screen, app, main):
        fail("the export options did not close after the export", app.end())


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def is_pdf(path):
    with open(path, "rb") as f:
        return f.read(5) == b"%PDF-"


def export_name_path(program, document, folders, output_folder, screen):
    app, main = start(program, folders, "export-name", screen, document)
    with app:
        if not wait_for(lambda: red_box(screen), TIMEOUT, app):
            fail("the document's page did not show its red rectangle", app.end())
        main = main_takes_mouse(screen, app, main)

        # 2: the proposed name, taken as it stands.
        dialog = open_export_dialog(screen, app, main, True)
        options = next_window(screen, app, main, dialog, "export options")
        save_screenshot(screen, output_folder, "export_name_options.png", window_box(options))
        proposed = os.path.join(folders, "export.png")
        export_with_options(screen, app, main, options, proposed)
        size = png_size(proposed)
        if size != PAGE_PIXELS:
            fail("\"export.png\" is not a PNG of the page's %s pixels (%s)"
                 % (PAGE_PIXELS, size), app.end())

        # 3: a typed ".pdf" with the picture filter shown.
        dialog = open_export_dialog(screen, app, main, False)
        screen.type_text("x.pdf")
        pdf = os.path.join(folders, "x.pdf")
        export_with_options(screen, app, main,
                            next_window(screen, app, main, dialog, "export options"), pdf)
        if not is_pdf(pdf):
            fail("\"x.pdf\" is not a PDF", app.end())
        if os.path.exists(pdf + ".png"):
            fail("the typed \"x.pdf\" also made \"x.pdf.png\"", app.end())

        # 4: the same name again: a question first; Escape keeps the file.
        before = file_state(pdf)
        dialog = open_export_dialog(screen, app, main, False)
        screen.type_text("x.pdf")
        question = next_window(screen, app, main, dialog, "question")
        if (question[3], question[4]) == OPTIONS_SIZE:
            fail("an existing file went to the export options without a question", app.end())
        save_screenshot(screen, output_folder, "export_name_question.png",
                        window_box(question))
        screen.focus(question[0])
        screen.key("Escape")
        if not closed(screen, app, main):
            fail("Escape did not close the question", app.end())
        if file_state(pdf) != before:
            fail("\"x.pdf\" changed though the question was declined", app.end())

        dialog = open_export_dialog(screen, app, main, False)
        screen.type_text("x.pdf")
        question = next_window(screen, app, main, dialog, "question")
        screen.focus(question[0])
        options = new_window(screen, app, main, [dialog, question],
                             lambda: screen.key("Return"))
        if options is None:
            fail("accepting the question opened no export options", app.end())
        export_with_options(screen, app, main, options, pdf, before)

        # 5: Ctrl+Q; nothing was changed, so no reminder.
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")


def main():
    program, make_program, output_folder = arguments(
        ["PROGRAM", "MAKE_DOCUMENT", "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        export_name_path(program, document, folders, output_folder, screen)
        screen.close()
    print("PASS: 导出 proposes the document's name, a typed \"x.pdf\" with the picture filter "
          "writes a PDF, and an existing name is replaced only after the question")


if __name__ == "__main__":
    main()
