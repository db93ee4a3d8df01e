#!/usr/bin/env python3
"""End-to-end paths through files that cannot be read or written, on the real program driven by
X input as a user would:

1. ZekraApp shows a document (three rectangles and a picture) whose red rectangle the user has
   dragged, an unsaved change; File -> Open (Ctrl+O, the path typed into the file dialog) of a
   copy of random bytes, an empty copy and a copy cut before its index entry ends each shows
   the message naming the file, and the document stays as it was: the rectangle where it was
   dragged, and the change still unsaved (the close request brings the save reminder). A
   copy cut inside its last entry, the picture, reads only in part: it asks first whether to
   open it, naming the picture, before the save reminder; Escape ("否") keeps the document,
   Enter ("是") goes on to the save reminder, whose Escape ("取消") keeps it too;
2. started on the unchanged document, opening the copy cut inside its picture asks the same
   question; Enter opens the copy with no message after it, and the copy counts as changed
   (the close request brings the save reminder);
3. started on a document whose folder is then replaced by a file, the save reminder's "Save"
   on the close request fails with a message naming the file, and the program goes on with
   the change unsaved.
Each message is closed with Enter alone, sent to whatever window holds the keyboard focus. None
of the files opened changes on disk. Screenshots of the messages go to SCREENSHOTS.

Usage: zekraapp_damaged_files.py PROGRAM MAKE_DOCUMENT SCREENSHOTS
"""
import hashlib
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, TIMEOUT, arguments, dialogs, fail, focused, keeps_running, keys_to,
    other_windows, red_box, save_screenshot, start, startup_mask_over, title_names, wait_for,
    wait_opened, wait_settled, window_opened)
from zekraapp_placement_path import wait_file_dialog  # noqa: E402

# The title bar and the property strip lie above this row.
PAGE_TOP = 120
FIELD = 16
# Seconds in which the quit that the failed save interrupted would have ended the program,
# had it gone on.
PENDING_QUIT = 1


def png(width, height, rgb):
    """A PNG file of one colour."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))
    rows = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


def entries(data):
    """The entries of a container as (path, start, content start, end), in file order: each is
    a [16 hex length][block] pair for its path and for its content."""
    def field(at):
        return int(data[at:at + FIELD], 16)
    at, end = FIELD, len(data)
    if field(0) == 1:
        at, end = 3 * FIELD, field(FIELD)
    found = []
    while at + FIELD <= end:
        start = at
        length = field(at)
        path = zlib.decompress(data[at + FIELD + 4:at + FIELD + length]).decode("utf-8")
        at += FIELD + length
        content = at + FIELD
        at += FIELD + field(at)
        found.append((path, start, content, at))
    return found


def digest(path):
    with open(path, "rb") as source:
        return hashlib.sha256(source.read()).hexdigest()


def make_document(make_program, target, picture):
    made = subprocess.run([make_program, target, picture], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    if made.returncode != 0 or not os.path.isfile(target):
        fail("the starting document could not be made", made.stdout)


def show_document(program, document, folders, name, screen):
    """Starts the program on document and waits for its page; gives the program, its main
    window and the red rectangle's box."""
    app, main = start(program, folders, name, screen, document)
    box = wait_for(lambda: red_box(screen, PAGE_TOP), TIMEOUT, app)
    if box is None:
        fail("the document's page did not show its red rectangle", app.end())
    startup_mask_over(app)
    return app, main, red_box(screen, PAGE_TOP) or box


def drag_red(screen, app, box):
    """Drags the red rectangle by (90, 70); gives its new box."""
    left, top, right, bottom = box
    point = ((left + right) // 2, (top + bottom) // 2)
    screen.drag(point, (point[0] + 90, point[1] + 70))

    def moved_box():
        now = red_box(screen, PAGE_TOP)
        return now if now and now[:2] != box[:2] else None

    # The drag's last moves may still be on their way on a slow machine: the box counts once
    # the page holds still.
    page = (0, PAGE_TOP, screen.width, screen.height - PAGE_TOP)
    settled = wait_for(moved_box, 10, app) and wait_settled(screen, page, app, 10)
    moved = moved_box() if settled else None
    if not moved:
        fail("the drag did not move the rectangle", app.end())
    return moved


def end_without_qml_warnings(app):
    """Ends the program; fails when its output holds a warning of the interface's QML."""
    text = app.end().decode("utf-8", "replace")
    warnings = [line for line in text.splitlines() if re.search(r"qrc:/\S+:\d+", line)]
    if warnings:
        fail("QML warnings:\n" + "\n".join(warnings))


def output(app):
    app.output_file.flush()
    with open(app.output_file.name, "rb") as text:
        return text.read().decode("utf-8", "replace")


def type_path(screen, path):
    """Types path key by key; underscores and capitals with Shift held."""
    screen.type_text(path)


def open_through_dialog(screen, app, main, path):
    """Ctrl+O on the main window, the file's name typed into the file dialog, Enter. The dialog
    lists the documents folder, where the copies lie (it stays there: every file opened here
    lies in it), so the name alone names the file; each key is a pause of its own, and a whole
    path typed key by key took most of this script's time. Gives the screen before the Enter,
    what lay beneath a window the Enter opened."""
    before = screen.pixels()
    keys_to(screen, main[0], "o", ["Control_L"])
    chooser = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
    if not chooser:
        fail("Ctrl+O opened no file dialog", app.end())
    wait_file_dialog(screen, app, chooser[0], before, "the file dialog of Ctrl+O")
    screen.focus(chooser[0][0])
    type_path(screen, os.path.basename(path))
    beneath = screen.pixels()
    screen.key("Return")
    chosen = chooser[0][0].id
    if not wait_for(lambda: chosen not in [w[0].id for w in screen.windows(app.process.pid)],
                    STEP_TIMEOUT, app):
        fail("Enter did not close the file dialog", app.end())
    return beneath


def wait_message(screen, app, main, text, what, before):
    """Waits for text in the program's output and for its message, the one dialog left over
    the main window once the file dialog has gone, opened by the step before which the screen
    was before (Screen.pixels); gives it once it takes keys: it holds the keyboard focus and
    shows its own picture (window_opened)."""
    opened = wait_opened(screen, app, lambda: text in output(app) and
                         len(dialogs(screen, app)) == 1 and dialogs(screen, app),
                         STEP_TIMEOUT, before)
    if not opened:
        fail("%s showed no message \"%s\"" % (what, text), app.end())
    shown, beneath = opened
    if not wait_for(lambda: focused(screen, shown[0]), STEP_TIMEOUT, app):
        fail("the message of %s did not take the keyboard focus" % what, app.end())
    if window_opened(screen, app, shown[0], beneath) is None:
        fail("the message of %s did not settle on the screen" % what, app.end())
    return shown[0]


def dismiss(screen, app, what):
    """Enter closes the shown message (what names it). The key goes through xdotool to whatever
    window holds the keyboard focus, with the pointer off the program's windows: the message
    must have taken the focus itself as it showed, the first message and every later one
    that the same loader opens."""
    screen.move(screen.width - 1, screen.height - 1)
    done = subprocess.run(["xdotool", "key", "Return"], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    if done.returncode != 0:
        fail("xdotool key Return failed", done.stdout)
    if not wait_for(lambda: not dialogs(screen, app), STEP_TIMEOUT, app):
        fail("Enter did not close the message of %s" % what, app.end())


def damage_question(screen, app, main, what, before):
    """Waits for the question of a copy that reads only in part, naming its picture (the
    program's output names the damage as the question comes), opened by the step before which
    the screen was before; gives it once it takes keys."""
    return wait_message(screen, app, main, "is damaged in part: image/photo.png", what, before)


def main():
    program, make_program, screenshots = arguments(["PROGRAM", "MAKE_DOCUMENT", "SCREENSHOTS"])
    os.makedirs(screenshots, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        picture = os.path.join(folders, "photo.png")
        with open(picture, "wb") as out:
            out.write(png(64, 48, (255, 160, 0)))
        document = os.path.join(folders, "poster.zis")
        make_document(make_program, document, picture)
        with open(document, "rb") as source:
            data = source.read()
        listed = entries(data)
        if listed[0][0] != "index.zis" or listed[-1][0] != "image/photo.png":
            fail("unexpected entries %s" % [entry[0] for entry in listed])
        index_end, last = listed[0][3], listed[-1]
        copies = {
            "random.zis": random.Random(52).randbytes(4096),
            "empty.zis": b"",
            "cut index.zis": data[:index_end - 10],
            "cut picture.zis": data[:(last[2] + last[3]) // 2],
        }
        for name, content in copies.items():
            with open(os.path.join(folders, name), "wb") as out:
                out.write(content)
        before = {name: digest(os.path.join(folders, name))
                  for name in list(copies) + ["poster.zis"]}
        screen = Screen()

        # 1: refused opens keep the changed document.
        app, main, box = show_document(program, document, folders, "refused", screen)
        with app:
            moved = drag_red(screen, app, box)
            for number, name in enumerate(["random.zis", "empty.zis", "cut index.zis"]):
                path = os.path.join(folders, name)
                before_enter = open_through_dialog(screen, app, main, path)
                wait_message(screen, app, main, "文件已损坏，无法打开：" + path,
                             "opening \"%s\"" % name, before_enter)
                if number == 0:
                    save_screenshot(screen, screenshots, "open-refused-message.png")
                dismiss(screen, app, "opening \"%s\"" % name)
                now = red_box(screen, PAGE_TOP)
                if now != moved:
                    fail("the document changed after opening \"%s\": %s, not %s"
                         % (name, now, moved), app.end())
            # The copy cut inside its picture: the question comes first, and "否" keeps all.
            path = os.path.join(folders, "cut picture.zis")
            before_enter = open_through_dialog(screen, app, main, path)
            question = damage_question(screen, app, main, "the cut picture copy", before_enter)
            save_screenshot(screen, screenshots, "open-damaged-question.png")
            keys_to(screen, question[0], "Escape")
            if not wait_for(lambda: not dialogs(screen, app), STEP_TIMEOUT, app):
                fail("Escape did not close the question", app.end())
            if red_box(screen, PAGE_TOP) != moved:
                fail("the document changed after \"否\" to the question", app.end())
            # "是" goes on to the save reminder, not to the open.
            before_enter = open_through_dialog(screen, app, main, path)
            question = damage_question(screen, app, main, "the cut picture copy again",
                                       before_enter)
            keys_to(screen, question[0], "Return")
            reminder = wait_for(lambda: [w for w in dialogs(screen, app)
                                         if w[0].id != question[0].id], STEP_TIMEOUT, app)
            if not reminder:
                fail("\"是\" to the question brought no save reminder", app.end())
            if not wait_for(lambda: focused(screen, reminder[0]), STEP_TIMEOUT, app):
                fail("the save reminder did not take the keyboard focus", app.end())
            keys_to(screen, reminder[0][0], "Escape")
            if not wait_for(lambda: not dialogs(screen, app), STEP_TIMEOUT, app):
                fail("Escape did not close the save reminder", app.end())
            if red_box(screen, PAGE_TOP) != moved:
                fail("the document changed after cancelling the save reminder", app.end())
            screen.send_close_request(main[0])
            if not wait_for(lambda: dialogs(screen, app), STEP_TIMEOUT, app):
                fail("the change was lost: no save reminder on the close request", app.end())
        end_without_qml_warnings(app)

        # 2: a copy that lacks its picture asks first; "是" opens it with no message after it,
        # and the copy counts as changed.
        app, main, box = show_document(program, document, folders, "picture", screen)
        with app:
            path = os.path.join(folders, "cut picture.zis")
            before_enter = open_through_dialog(screen, app, main, path)
            damage_question(screen, app, main, "the cut picture copy", before_enter)
            dismiss(screen, app, "the question of the cut picture copy")
            if not title_names(screen, app, main, "cut picture"):
                fail("\"是\" did not open the cut picture copy", app.end())
            # The message after the open is written to the output before the title changes.
            if "文件部分内容已损坏：" + path in output(app):
                fail("the damage was told again after the open", app.end())
            if dialogs(screen, app):
                fail("a message followed the open of the cut picture copy", app.end())
            if red_box(screen, PAGE_TOP) is None:
                fail("the copy's rectangles did not show", app.end())
            screen.send_close_request(main[0])
            if not wait_for(lambda: dialogs(screen, app), STEP_TIMEOUT, app):
                fail("the copy opened in part counts as saved: no save reminder on the close "
                     "request", app.end())
        end_without_qml_warnings(app)

        for name, value in before.items():
            if digest(os.path.join(folders, name)) != value:
                fail("\"%s\" changed on disk" % name)

        # 3: a save into a folder that became a file fails, says so and does not quit.
        work = os.path.join(folders, "work")
        os.mkdir(work)
        saved = os.path.join(work, "poster.zis")
        shutil.copyfile(document, saved)
        app, main, box = show_document(program, saved, folders, "save", screen)
        with app:
            drag_red(screen, app, box)
            shutil.rmtree(work)
            with open(work, "wb") as out:
                out.write(b"a file where the folder was")
            before = screen.pixels()
            screen.send_close_request(main[0])
            opened = wait_opened(screen, app, lambda: dialogs(screen, app), STEP_TIMEOUT, before)
            if not opened:
                fail("no save reminder on the close request", app.end())
            reminder, beneath = opened
            # A new window takes keys once its content is shown.
            if not window_opened(screen, app, reminder[0], beneath):
                fail("the save reminder was not drawn", app.end())
            before = screen.pixels()
            keys_to(screen, reminder[0][0], "Return")
            wait_message(screen, app, main, "文件保存失败：" + saved, "the failed save", before)
            save_screenshot(screen, screenshots, "save-failed-message.png")
            if not app.running():
                fail("the program quit after the failed save", app.end())
            dismiss(screen, app, "the failed save")
            # Nothing on the screen shows that the quit was dropped; had it gone on, the
            # program would have ended within this time.
            if not keeps_running(app, PENDING_QUIT):
                fail("the program quit after the failed save", app.end())
            screen.send_close_request(main[0])
            if not wait_for(lambda: dialogs(screen, app), STEP_TIMEOUT, app):
                fail("the change counts as saved after the failed save", app.end())
        end_without_qml_warnings(app)
        with open(work, "rb") as source:
            if source.read() != b"a file where the folder was":
                fail("the file in the folder's place changed")
        screen.close()
    print("PASS: refused opens kept the document, the cut picture copy was asked about before "
          "the save reminder and opened as changed, the failed save was told and did not quit")


if __name__ == "__main__":
    main()
