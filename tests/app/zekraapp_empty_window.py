#!/usr/bin/env python3
"""End-to-end paths through the window without a document, and the keyboard focus after start
and after dialogs, on the real program driven by X input as a user would. Keys meant for the
main window go through xdotool's key command alone: the script never gives the main window the
focus nor clicks into it before them, as on a display without a window manager the program
must take the focus itself.

For each way to the empty window (the welcome dialog closed with its close cross, closed with
Escape, and a new document closed with Ctrl+W):
1. the page area shows the hint of the empty window (its row of buttons); (first way only) the
   File menu opened on the empty window is saved as a PNG into OUTPUT_FOLDER; (Ctrl+W only)
   the window with the hint is saved as a PNG, and a click on the hint's New opens the
   new-document dialog, whose Enter makes a page, closed again with Ctrl+W;
2. Ctrl+O opens the file dialog; Escape closes it;
3. right after, Ctrl+N opens the new-document dialog, and Enter makes the new page;
4. Ctrl+W closes it again, leaving the empty window;
5. File, "从模板新建" shows the welcome dialog, which is closed again;
6. Ctrl+Q ends the program with exit code 0.
Then, started with a document on the command line, Ctrl+N opens the new-document dialog and,
after Escape, Ctrl+Q ends the program with exit code 0. No run, its end included, logs a QML
warning or a TypeError.

Usage: zekraapp_empty_window.py PROGRAM MAKE_DOCUMENT OUTPUT_FOLDER
Runs on the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is
bounded; the program is killed if it outlives them.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    PAGE_SHARE, STEP_TIMEOUT, Screen, TIMEOUT, WELCOME_CLOSE, arguments, fail, focused,
    hint_buttons, is_welcome, keys_to, make_document, other_windows, red_box, save_screenshot,
    start, startup_mask_over, wait_for, wait_for_welcome, welcome_windows, white_share, window_box,
    window_opened)

# The "文件" title in the title bar, from the main window's top left corner.
FILE_TITLE = (72, 11)
# Seconds to wait for the File menu after a click on its title.
MENU_WAIT = 5


def xdotool_key(screen, app, main, combination):
    """Presses combination (xdotool's spelling, such as "ctrl+n") on whatever window holds
    the keyboard focus, with the pointer off the program's windows: a display whose focus
    went back to its root would hand the keys to the window under the pointer. The keys are
    meant for the main window (window, x, y, width, height), which must take the focus back
    itself once a dialog or menu has gone: the program does that after the window's unmap,
    which the script can see first, so it waits for the focus before it presses. Each caller
    then waits for what the keys do."""
    if not wait_for(lambda: focused(screen, main), STEP_TIMEOUT, app):
        fail("the main window did not take the keyboard focus before %s" % combination,
             app.end())
    screen.move(screen.width - 1, screen.height - 1)
    done = subprocess.run(["xdotool", "key", combination], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    if done.returncode != 0:
        fail("xdotool key %s failed" % combination, done.stdout)


def wait_dialog(screen, app, main, before, what):
    """The one dialog that what (so named in messages) opened over before (the screen as it
    was, Screen.pixels), once it is drawn: a new window takes keys once its content shows."""
    shown = wait_for(lambda: [w for w in other_windows(screen, app, main)
                              if not is_welcome(screen, w)], STEP_TIMEOUT, app)
    if not shown:
        fail(what + " opened no dialog", app.end())
    if not window_opened(screen, app, shown[0], before):
        fail("the dialog that %s opened was not drawn" % what, app.end())
    return shown[0]


def wait_no_dialog(screen, app, main, what):
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail(what + " left a dialog open", app.end())


def close_welcome(screen, app, how):
    """Closes the shown welcome dialog with its close cross ("cross") or Escape ("escape")."""
    welcome = wait_for_welcome(screen, app)
    if how == "cross":
        window, x, y, width, _height = welcome
        screen.click(x + width + WELCOME_CLOSE[0], y + WELCOME_CLOSE[1])
    else:
        keys_to(screen, welcome[0], "Escape")
    if not wait_for(lambda: not welcome_windows(screen, app), STEP_TIMEOUT, app):
        fail("the welcome dialog stayed after its %s" % how, app.end())


def open_file_menu(screen, app, main):
    """One click on the File title opens the File menu; gives the menu's window once it is
    drawn (its window is mapped before that)."""
    before = screen.pixels()
    screen.click(main[1] + FILE_TITLE[0], main[2] + FILE_TITLE[1])
    menu = wait_for(lambda: other_windows(screen, app, main), MENU_WAIT, app)
    if not menu:
        fail("a click on the File title opened no menu", app.end())
    if not window_opened(screen, app, menu[0], before):
        fail("the File menu was not drawn", app.end())
    return menu[0]


def quit_cleanly(app, what):
    """Waits for the program's end after Ctrl+Q (what names the state): exit code 0, the core
    shut down, and no QML warning or TypeError in its output, from the run or its shut-down."""
    app.wait_exit(what)
    text = app.text.decode("utf-8", "replace")
    warnings = [line for line in text.splitlines()
                if "TypeError" in line or re.search(r"qrc:/\S+:\d+", line)]
    if warnings:
        fail("QML warnings after %s:\n%s" % (what, "\n".join(warnings)))


def new_page(screen, app, main, what):
    """Ctrl+N opens the new-document dialog; Enter makes the page (what names the state)."""
    before = screen.pixels()
    xdotool_key(screen, app, main, "ctrl+n")
    dialog = wait_dialog(screen, app, main, before, "Ctrl+N " + what)
    keys_to(screen, dialog[0], "Return")
    wait_no_dialog(screen, app, main, "Enter in the new-document dialog")
    if not wait_for(lambda: white_share(screen, main) >= PAGE_SHARE, STEP_TIMEOUT, app):
        fail("Ctrl+N %s made no new page" % what, app.end())


def close_page(screen, app, main):
    xdotool_key(screen, app, main, "ctrl+w")
    if not wait_for(lambda: white_share(screen, main) < PAGE_SHARE, STEP_TIMEOUT, app):
        fail("Ctrl+W did not close the document", app.end())


def hint_shown(screen, app, main, what):
    """The hint's buttons (hint_buttons) on the empty window reached by what."""
    buttons = hint_buttons(screen, app, main)
    if not buttons:
        fail("the empty window shows no hint " + what, app.end())
    return buttons


def new_page_from_hint(screen, app, main, buttons):
    """A click on the hint's New opens the new-document dialog; Enter makes the page."""
    before = screen.pixels()
    screen.click(*buttons[0])
    dialog = wait_dialog(screen, app, main, before, "the hint's New")
    keys_to(screen, dialog[0], "Return")
    wait_no_dialog(screen, app, main, "Enter in the new-document dialog")
    if not wait_for(lambda: white_share(screen, main) >= PAGE_SHARE, STEP_TIMEOUT, app):
        fail("the hint's New made no new page", app.end())
    # The hint goes in the frame that shows the page; a second's looks find it if it stayed.
    if hint_buttons(screen, app, main, timeout=1):
        fail("the hint stayed over the new page", app.end())


def empty_window(program, folders, output_folder, screen, way):
    """Reaches the empty window by way ("cross", "escape" or "ctrl+w") and walks its keys
    and its File menu."""
    app, main = start(program, folders, "empty-" + way.replace("+", ""), screen)
    with app:
        close_welcome(screen, app, "escape" if way == "escape" else "cross")
        what = {"cross": "after the welcome cross", "escape": "after Escape on the welcome",
                "ctrl+w": "after Ctrl+W"}[way]
        if way == "ctrl+w":
            new_page(screen, app, main, "on the empty window")
            close_page(screen, app, main)
        buttons = hint_shown(screen, app, main, what)
        if way == "ctrl+w":
            save_screenshot(screen, output_folder, "empty_window_hint.png", window_box(main))
            new_page_from_hint(screen, app, main, buttons)
            close_page(screen, app, main)
            hint_shown(screen, app, main, "after the hint's page was closed")
        if way == "cross":
            open_file_menu(screen, app, main)
            save_screenshot(screen, output_folder, "empty_window_file_menu.png")
            screen.key("Escape")
            if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
                fail("Escape did not close the File menu", app.end())

        # 2 and 3: the file dialog, and Ctrl+N right after it closed.
        before = screen.pixels()
        xdotool_key(screen, app, main, "ctrl+o")
        chooser = wait_dialog(screen, app, main, before, "Ctrl+O " + what)
        keys_to(screen, chooser[0], "Escape")
        wait_no_dialog(screen, app, main, "Escape in the file dialog")
        new_page(screen, app, main, "right after the file dialog " + what)

        # 4: back to the empty window.
        close_page(screen, app, main)

        # 5: the welcome dialog again from the File menu's fourth entry, "从模板新建" (after
        # "新建" and the two canvas entries).
        open_file_menu(screen, app, main)
        for _ in range(4):
            screen.key("Down")
        screen.key("Return")
        close_welcome(screen, app, "escape" if way == "escape" else "cross")

        # 6: Ctrl+Q.
        xdotool_key(screen, app, main, "ctrl+q")
    quit_cleanly(app, "Ctrl+Q " + what)


def started_with_document(program, make_program, folders, screen):
    """Started with a document: Ctrl+N reaches its action without a click."""
    document = make_document(make_program, folders)
    app, main = start(program, folders, "document-keys", screen, document=document)
    with app:
        if not wait_for(lambda: red_box(screen), TIMEOUT, app):
            fail("the document's page did not show", app.end())
        startup_mask_over(app)
        before = screen.pixels()
        xdotool_key(screen, app, main, "ctrl+n")
        dialog = wait_dialog(screen, app, main, before,
                             "Ctrl+N on a window started with a document")
        keys_to(screen, dialog[0], "Escape")
        wait_no_dialog(screen, app, main, "Escape in the new-document dialog")
        xdotool_key(screen, app, main, "ctrl+q")
    quit_cleanly(app, "Ctrl+Q on a window started with a document")


def main():
    program, make_program, output_folder = arguments(["PROGRAM", "MAKE_DOCUMENT",
                                                      "OUTPUT_FOLDER"])
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        screen = Screen()
        for way in ("cross", "escape", "ctrl+w"):
            empty_window(program, folders, output_folder, screen, way)
        started_with_document(program, make_program, folders, screen)
        screen.close()
    print("PASS: the empty window showed its hint and took Ctrl+O, Ctrl+N, Ctrl+W, Ctrl+Q and "
          "reopened the welcome dialog after the welcome cross, Escape and Ctrl+W; the hint's New "
          "made a page; keys reached the window after start and after each dialog without a "
          "click")


if __name__ == "__main__":
    main()
