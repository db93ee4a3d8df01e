#!/usr/bin/env python3
"""End-to-end path through File -> "最近使用的文档" on the real program, driven by X input as a
user would (the menus are popup windows: a click on the File title opens the File menu, the
pointer resting on the submenu's entry opens the submenu, a click on a document's entry
opens it):

1. ZekraApp started on a document with three rectangles saves it as "harbour plan" (Ctrl+Shift+S,
   a typed name, Enter), makes a new page (Ctrl+N) and saves that as "blank page"; Ctrl+Q ends
   it. The recent list then holds "blank page", "harbour plan" and "three rectangles", and
   "three rectangles.zis" is deleted;
2. started again without a document, after Escape on the welcome dialog, the submenu's entry of
   "harbour plan" opens it: the window's title names it and its red rectangle shows; a
   screenshot with the submenu open is saved into OUTPUT_FOLDER;
3. the list has changed while the program runs (each open puts its file first): the entry of
   "blank page" opens it (the red rectangle goes), and then the entry of "harbour plan" opens it
   again;
4. the page's rectangles are deleted, the document saved (Ctrl+S) and closed (Ctrl+W): the
   entry of "harbour plan" opens the saved file, without the rectangles;
5. the entry of the deleted "three rectangles" opens no document but a question naming the
   file (saved as a screenshot): Escape keeps the entry in the stored list, Enter takes it
   out;
6. Ctrl+Q ends the program with exit code 0, and its output holds no TypeError and no
   warning of the submenu's file.

Usage: zekraapp_recent_menu_path.py PROGRAM MAKE_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document). Runs on the X display named
by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the program is killed
if it outlives them.
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, TIMEOUT, arguments, dialogs, document_session, fail, file_replaced, file_state,
    focused, keys_to, main_takes_mouse, new_document_by_keys, other_windows, red_box,
    save_screenshot, save_through_dialog, start, title_names, wait_for, wait_for_welcome,
    wait_opened, welcome_windows, window_box, window_drawn, window_opened)

# The "文件" title in the title bar, from the main window's top left corner, and the submenu's
# entry "最近使用的文档" in the open File menu, relative to the title: the sixth entry, below
# five of about 25.5 pixels (the first centred 23 pixels under the title).
FILE_TITLE = (72, 11)
RECENT_ENTRY = (30, 23 + 5 * 25.5)
# The submenu's entries from its top edge: the first centred 13 pixels down, one every 20.
SUBMENU_FIRST, SUBMENU_STEP = 13, 20
# The saved documents' names.
HARBOUR, BLANK, GONE = "harbour plan", "blank page", "three rectangles"


def documents_folder():
    """The desktop's documents folder, as the program finds it: XDG_DOCUMENTS_DIR of the user's
    folder settings (xdg-user-dirs), else "Documents" in the home folder."""
    config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.environ["HOME"], ".config")
    try:
        with open(os.path.join(config, "user-dirs.dirs"), encoding="utf-8") as settings:
            for line in settings:
                key, _, value = line.strip().partition("=")
                if key == "XDG_DOCUMENTS_DIR":
                    return value.strip('"').replace("$HOME", os.environ["HOME"])
    except OSError:
        pass
    return os.path.join(os.environ["HOME"], "Documents")


def recent_list():
    """The paths of the stored recent list, in order: the file the program keeps in the
    "Kestrow" folder of the user's documents folder; None when it does not read."""
    path = os.path.join(documents_folder(), "Kestrow", "recentFiles.rf")
    try:
        with open(path, encoding="utf-8") as stored:
            return [entry["url"] for entry in json.load(stored)]
    except (OSError, ValueError, KeyError, TypeError):
        return None


def names(paths):
    return [os.path.splitext(os.path.basename(path))[0] for path in paths or []]


# The folder of the screenshots, for a failure's picture.
FAILURE_FOLDER = [None]


def open_recent_submenu(screen, app, main):
    """A click on the File title opens the File menu; the pointer resting on
    "最近使用的文档" opens the submenu. Gives the submenu's window once it is drawn. The main
    window holds the keyboard focus first, as a window manager gives it to the window clicked.
    The menus are opened once: menus that close by themselves fail the path."""
    screen.focus(main[0])
    submenu, beneath = try_recent_submenu(screen, app, main)
    drawn = window_opened(screen, app, submenu[0], beneath)
    if drawn is not None:
        return drawn
    left = other_windows(screen, app, main)
    # Whether the submenu went away or kept changing tells the two faults apart.
    save_screenshot(screen, FAILURE_FOLDER[0], "recent_menu_failed.png")
    fail("the recent documents submenu did not settle (the program's windows now: %s, the "
         "submenu was %s, the main window %s the focus)"
         % ([w[1:] for w in left], list(submenu[0][1:]),
            "held" if focused(screen, main) else "did not hold"), app.end())


def try_recent_submenu(screen, app, main):
    """Opens the File menu and its recent documents submenu; gives the submenu's window and
    what lay beneath it (wait_opened)."""
    before = screen.pixels()
    title = (main[1] + FILE_TITLE[0], main[2] + FILE_TITLE[1])
    screen.click(*title)
    menu = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                       before)
    if not menu:
        fail("a click on the File title opened no menu", app.end())
    if not window_opened(screen, app, menu[0][0], menu[1]):
        fail("the File menu was not drawn", app.end())
    # The windows shown before the submenu, the File menu among them.
    shown = {w[0].id for w in other_windows(screen, app, main)}
    before = screen.pixels()
    entry = (int(title[0] + RECENT_ENTRY[0]), int(title[1] + RECENT_ENTRY[1]))
    # Two moves on the entry, as a hand's pointer comes to rest: the menu takes the first as
    # the pointer's arrival and opens the submenu after its delay.
    screen.move(entry[0] - 10, entry[1])
    screen.move(*entry)
    submenu = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                                if w[0].id not in shown],
                          STEP_TIMEOUT, before)
    if not submenu:
        fail("the pointer on \"最近使用的文档\" opened no submenu", app.end())
    return submenu


def click_recent(screen, app, main, index, output_folder=None, screenshot=None):
    """Opens the submenu and clicks its entry number index (from 0); the menus close. Saves a
    screenshot with the submenu open first when screenshot names one."""
    submenu = open_recent_submenu(screen, app, main)
    x = submenu[1] + 40
    y = submenu[2] + SUBMENU_FIRST + SUBMENU_STEP * index
    if y >= submenu[2] + submenu[4]:
        fail("the submenu %s has no entry %d (windows: %s)"
             % (submenu[1:], index, [w[1:] for w in other_windows(screen, app, main)]),
             app.end())
    # The pointer crosses into the submenu before it rests on the entry.
    screen.move(submenu[1] + 5, y)
    screen.move(x, y)
    if screenshot:
        save_screenshot(screen, output_folder, screenshot)
    screen.click(x, y)
    if not wait_for(lambda: not [w for w in other_windows(screen, app, main)
                                 if not screen.accepts_close(w[0])], STEP_TIMEOUT, app):
        fail("the menus stayed open after the click on a recent entry", app.end())


def expect_open(screen, app, main, name, red, what):
    """Waits until the window's title names the document name and its page shows the red
    rectangle (red) or none; gives the main window once it holds still."""
    if not title_names(screen, app, main, name):
        fail("%s did not open \"%s\" (title \"%s\")" % (what, name, screen.title(main[0])),
             app.end())
    if not wait_for(lambda: bool(red_box(screen)) == red, STEP_TIMEOUT, app):
        fail("%s: the page of \"%s\" %s the red rectangle" % (what, name,
             "lacks" if red else "still shows"), app.end())
    if window_drawn(screen, app, main) is None:
        fail("the main window did not settle after %s" % what, app.end())
    ready = [w for w in screen.windows(app.process.pid) if w[0].id == main[0].id]
    return ready[0] if ready else main


def gone_file_question(screen, app, main, output_folder, screenshot):
    """Clicks the entry of the deleted "three rectangles" (the third); gives the question it
    shows once it is drawn, after saving it as screenshot when that names one. The open
    document stays."""
    before = screen.pixels()
    click_recent(screen, app, main, 2)
    opened = wait_opened(screen, app, lambda: dialogs(screen, app), STEP_TIMEOUT, before)
    if not opened:
        fail("the entry of a deleted file showed no question", app.end())
    question, beneath = opened
    if not window_opened(screen, app, question[0], beneath):
        fail("the question about the deleted file was not drawn", app.end())
    if screenshot:
        save_screenshot(screen, output_folder, screenshot, window_box(question[0]))
    if not screen.title(main[0]).startswith(HARBOUR):
        fail("the entry of a deleted file changed the open document", app.end())
    return question[0]


def save_documents(program, folders, document, screen):
    """Step 1; gives the path of the saved "harbour plan"."""
    app, main = start(program, folders, "first-run", screen, document)
    with app:
        main = main_takes_mouse(screen, app, main)
        if not wait_for(lambda: red_box(screen), TIMEOUT, app):
            fail("the starting document's page did not show", app.end())
        # The save file dialog may start in the user's documents folder or in the program's
        # working folder: the saved file is looked for under both.
        both = os.path.commonpath([folders, os.environ["HOME"]])
        harbour = save_through_dialog(screen, app, main, both, HARBOUR,
                                      ["Control_L", "Shift_L"], "Ctrl+Shift+S")
        if not title_names(screen, app, main, HARBOUR):
            fail("the title did not name the saved \"%s\"" % HARBOUR, app.end())
        new_document_by_keys(screen, app, main)
        blank = save_through_dialog(screen, app, main, both, BLANK, ["Control_L", "Shift_L"],
                                    "Ctrl+Shift+S")
        if not title_names(screen, app, main, BLANK):
            fail("the title did not name the saved \"%s\"" % BLANK, app.end())
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q after the saves")
    stored = recent_list()
    if names(stored) != [BLANK, HARBOUR, GONE] or stored[:2] != [blank, harbour]:
        fail("the stored recent list after the saves is %s" % stored, app.text)
    os.remove(document)
    return harbour


def reopen_from_menu(program, folders, output_folder, screen, harbour):
    """Steps 2 to 6."""
    app, main = start(program, folders, "second-run", screen)
    with app:
        welcome = wait_for_welcome(screen, app)
        keys_to(screen, welcome[0], "Escape")
        if not wait_for(lambda: not welcome_windows(screen, app), STEP_TIMEOUT, app):
            fail("Escape did not close the welcome dialog", app.end())
        main = main_takes_mouse(screen, app, main)

        # 2: a fresh start; the list is blank page, harbour plan, three rectangles.
        click_recent(screen, app, main, 1, output_folder, "recent_menu_open.png")
        main = expect_open(screen, app, main, HARBOUR, True, "the entry of a fresh start")

        # 3: the list changed under the menu: harbour plan, blank page, three rectangles.
        click_recent(screen, app, main, 1)
        main = expect_open(screen, app, main, BLANK, False, "the entry after an open")
        click_recent(screen, app, main, 1)
        main = expect_open(screen, app, main, HARBOUR, True, "the entry after two opens")

        # 4: the save changes the list at once; the entry opens the file as saved.
        keys_to(screen, main[0], "a", ["Control_L"])
        keys_to(screen, main[0], "Delete")
        if not wait_for(lambda: not red_box(screen), STEP_TIMEOUT, app):
            fail("Ctrl+A and Delete left the red rectangle", app.end())
        before = file_state(harbour)
        keys_to(screen, main[0], "s", ["Control_L"])
        if not file_replaced(harbour, before, app):
            fail("Ctrl+S did not save \"%s\"" % HARBOUR, app.end())
        keys_to(screen, main[0], "w", ["Control_L"])
        if not wait_for(lambda: not screen.title(main[0]).startswith(HARBOUR), STEP_TIMEOUT,
                        app):
            fail("Ctrl+W did not close the saved document", app.end())
        click_recent(screen, app, main, 0)
        main = expect_open(screen, app, main, HARBOUR, False, "the entry after a save and close")

        # 5: the deleted file's entry asks; Escape keeps it in the list, Enter takes it out.
        for key, left in (("Escape", [HARBOUR, BLANK, GONE]), ("Return", [HARBOUR, BLANK])):
            question = gone_file_question(screen, app, main, output_folder,
                                          "recent_menu_gone_file.png" if key == "Return" else None)
            keys_to(screen, question[0], key)
            if not wait_for(lambda: not dialogs(screen, app), STEP_TIMEOUT, app):
                fail("the question stayed open after %s" % key, app.end())
            if not wait_for(lambda: names(recent_list()) == left, STEP_TIMEOUT, app):
                fail("%s in the question left the stored list as %s" % (key, recent_list()),
                     app.end())

        # 6: Ctrl+Q.
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q after the recent entries")
    text = app.text.decode("utf-8", "replace")
    warnings = [line for line in text.splitlines()
                if "TypeError" in line or "ZMenuRecentFiles" in line]
    if warnings:
        fail("the run logged:\n" + "\n".join(warnings))


def main():
    program, make_program, output_folder = arguments(["PROGRAM", "MAKE_DOCUMENT",
                                                      "OUTPUT_FOLDER"])
    FAILURE_FOLDER[0] = output_folder
    with document_session(make_program, output_folder) as (folders, document, screen):
        harbour = save_documents(program, folders, document, screen)
        reopen_from_menu(program, folders, output_folder, screen, harbour)
    print("PASS: File -> \"最近使用的文档\" opened its documents after a new start, after opens "
          "and after a save and close; the entry of a deleted file asked and left the list")


if __name__ == "__main__":
    main()
