#!/usr/bin/env python3
"""End-to-end path of a new document on the real program, driven by X input as a user would:

1. ZekraApp started without a document shows the welcome dialog; the user drags it by its
   caption until its close cross is on the screen (the dialog is wider than the test screen)
   and clicks the cross; the window manager's close request then ends the program with
   exit code 0. Without a document every command is off, so the new document is made from
   an open one:
2. ZekraApp started on a document with three rectangles shows it; Ctrl+N opens the
   new-document dialog and Enter accepts it: the empty new page replaces the document;
3. the rectangle creator of the tools column is clicked and a drag on the page draws a
   rectangle;
4. with the rectangle selected (the layout toolbar shown) a click on the "文件" title opens
   the File menu, and the screen is saved as a PNG into OUTPUT_FOLDER; Escape closes it;
5. Ctrl+S opens the save file dialog, the user types a name and presses Enter: the document
   is saved under that name with the ".zis" suffix;
6. Ctrl+Q ends the program with exit code 0;
7. the saved file opens again on the core with one symbol, of the rectangle template.

Usage: zekraapp_new_document_path.py PROGRAM MAKE_DOCUMENT READ_DOCUMENT OUTPUT_FOLDER
MAKE_DOCUMENT writes the starting document (zekra_make_document); READ_DOCUMENT opens a
document and lists its symbols (zekra_read_document). Runs on the X display named by DISPLAY
(the tests' Xvfb, no window manager, so the test gives a window the keyboard focus as a window
manager would). Every wait is bounded; the program is killed if it outlives them.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import zlib

try:
    from Xlib import X, XK, Xatom, display, error, protocol
    from Xlib.ext import xtest
except ImportError:
    print("FAIL: python3-xlib is not installed", file=sys.stderr)
    sys.exit(1)

TIMEOUT = 60
STEP_TIMEOUT = 15
EXIT_TIMEOUT = 30
RECTANGLE_GUID = "D81B7313-B027-46CE-8C77-933B38A28ACF"
DOCUMENT_NAME = "drawn rectangle"
RED = re.compile(b"\x00\x00\xff.", re.DOTALL)  # B, G, R, pad of pure red
WELCOME_WIDTH = 1459
TOOLS_COLUMN_WIDTH = 102
# The fill colour of the shape icons of the shipped library's creators.
ICON_FILL = (128, 200, 200)
# The "文件" title in the title bar, from the main window's top left corner.
FILE_TITLE = (72, 11)


def fail(message, output=b""):
    print("FAIL: " + message, file=sys.stderr)
    if output:
        print("--- program output ---", file=sys.stderr)
        print(output.decode("utf-8", "replace"), file=sys.stderr)
    sys.exit(1)


class Screen:
    """The X display: the program's windows, the picture on the screen, and input."""

    def __init__(self):
        self.xdisplay = display.Display()
        self.root = self.xdisplay.screen().root
        self.width = self.xdisplay.screen().width_in_pixels
        self.height = self.xdisplay.screen().height_in_pixels

    def windows(self, pid):
        """The mapped top-level windows of process pid as (window, x, y, width, height)."""
        net_wm_pid = self.xdisplay.intern_atom("_NET_WM_PID")
        found = []
        for window in self.root.query_tree().children:
            try:
                owner = window.get_full_property(net_wm_pid, Xatom.CARDINAL)
                if owner is None or owner.value[0] != pid:
                    continue
                if window.get_attributes().map_state != X.IsViewable:
                    continue
                geometry = window.get_geometry()
                origin = window.translate_coords(self.root, 0, 0)
                found.append((window, -origin.x, -origin.y, geometry.width, geometry.height))
            except (error.BadWindow, error.BadDrawable):
                continue  # the window went away while we looked at it
        return found

    def pixels(self):
        """The screen as bytes B, G, R, pad per pixel, row by row."""
        return self.root.get_image(0, 0, self.width, self.height, X.ZPixmap, 0xffffffff).data

    def pixel(self, data, x, y):
        offset = (y * self.width + x) * 4
        return data[offset + 2], data[offset + 1], data[offset]

    def save_png(self, path):
        data = self.pixels()
        rows = bytearray()
        for y in range(self.height):
            rows.append(0)
            row = data[y * self.width * 4:(y + 1) * self.width * 4]
            rgb = bytearray(self.width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
            rows += rgb

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                      chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))

    def move(self, x, y):
        xtest.fake_input(self.xdisplay, X.MotionNotify, x=x, y=y)
        self.xdisplay.sync()
        time.sleep(0.1)

    def click(self, x, y):
        self.move(x, y)
        xtest.fake_input(self.xdisplay, X.ButtonPress, 1)
        self.xdisplay.sync()
        time.sleep(0.05)
        xtest.fake_input(self.xdisplay, X.ButtonRelease, 1)
        self.xdisplay.sync()
        time.sleep(0.2)

    def drag(self, start, end, steps=12):
        self.move(*start)
        xtest.fake_input(self.xdisplay, X.ButtonPress, 1)
        self.xdisplay.sync()
        time.sleep(0.1)
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            xtest.fake_input(self.xdisplay, X.MotionNotify, x=x, y=y)
            self.xdisplay.sync()
            time.sleep(0.03)
        xtest.fake_input(self.xdisplay, X.ButtonRelease, 1)
        self.xdisplay.sync()
        time.sleep(0.2)

    def focus(self, window):
        """Gives window the keyboard focus, as a window manager does for the active window."""
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.xdisplay.sync()
        time.sleep(0.1)

    def key(self, name, modifiers=()):
        """Presses and releases the key of keysym name with the modifier keys held."""
        codes = [self.xdisplay.keysym_to_keycode(XK.string_to_keysym(m)) for m in modifiers]
        code = self.xdisplay.keysym_to_keycode(XK.string_to_keysym(name))
        for modifier in codes:
            xtest.fake_input(self.xdisplay, X.KeyPress, modifier)
        xtest.fake_input(self.xdisplay, X.KeyPress, code)
        xtest.fake_input(self.xdisplay, X.KeyRelease, code)
        for modifier in reversed(codes):
            xtest.fake_input(self.xdisplay, X.KeyRelease, modifier)
        self.xdisplay.sync()
        time.sleep(0.15)

    def type_text(self, text):
        for char in text:
            name = "space" if char == " " else char
            self.key(name)


class Program:
    """ZekraApp, with a document or without, its output collected in a file. It runs in the
    folder given, where its file dialogs start."""

    def __init__(self, program, folders, name, document=None):
        env = dict(os.environ)
        # The shapes come from the library beside the program; the resource library is a
        # fresh one.
        env.pop("ZEKRA_TEMPLATE_PATH", None)
        resources = os.path.join(folders, name + "-Resource")
        os.mkdir(resources)
        env["ZEKRA_RESOURCE_PATH"] = resources
        env["QT_QPA_PLATFORM"] = "xcb"
        self.output_file = open(os.path.join(folders, name + ".txt"), "w+b")
        arguments = [program] + ([document] if document else [])
        self.process = subprocess.Popen(arguments, env=env, cwd=folders,
                                        stdin=subprocess.DEVNULL, stdout=self.output_file,
                                        stderr=subprocess.STDOUT)
        self.text = b""

    def running(self):
        return self.process.poll() is None

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if not self.output_file.closed:
            self.output_file.flush()
            self.output_file.seek(0)
            self.text = self.output_file.read()
            self.output_file.close()
        return self.text

    def wait_exit(self, what):
        try:
            self.process.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            fail("the program did not end within %d s of %s" % (EXIT_TIMEOUT, what), self.end())
        code = self.process.returncode
        output = self.end()
        if code != 0:
            fail("the program exited with code %d after %s" % (code, what), output)
        if b"zekra uninitialized" not in output:
            fail("the core was not shut down after %s" % what, output)


def wait_for(condition, timeout, app):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not app.running():
            return None
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    return None


def main_window(screen, app):
    """The main window: the program's window that is transient for no other and is not the
    welcome dialog (WELCOME_WIDTH wide), as (window, x, y, width, height)."""
    for window in screen.windows(app.process.pid):
        if window[3] != WELCOME_WIDTH and window[0].get_wm_transient_for() is None:
            return window
    return None


def other_windows(screen, app, main):
    """The program's shown windows other than the main window: its dialogs and menus."""
    return [w for w in screen.windows(app.process.pid) if w[0].id != main[0].id]


def start(program, folders, name, screen, document=None):
    app = Program(program, folders, name, document)
    main = wait_for(lambda: main_window(screen, app), TIMEOUT, app)
    if main is None:
        fail("no main window appeared", app.end())
    return app, main


def wait_for_welcome(screen, app):
    """Waits for the program's welcome dialog and for it to take mouse input; returns its
    (window, x, y, width, height)."""
    welcome = wait_for(lambda: [w for w in screen.windows(app.process.pid)
                                if w[3] == WELCOME_WIDTH], TIMEOUT, app)
    if not welcome:
        fail("the welcome dialog did not show", app.end())
    time.sleep(1)  # the window takes no mouse input in its first moments
    return welcome[0]


def send_close_request(screen, window):
    wm_protocols = screen.xdisplay.intern_atom("WM_PROTOCOLS")
    wm_delete = screen.xdisplay.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=wm_protocols,
                                         data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    screen.xdisplay.flush()


def welcome_then_close(program, folders, screen):
    """Step 1."""
    app, main = start(program, folders, "welcome", screen)
    try:
        window, x, y, width, height = wait_for_welcome(screen, app)
        # The close cross is the 45 px square at the right end of the caption, which runs
        # from 17 px to 62 px down and from 17 px to 1416 px across.
        cross_x = x + 1416 - 22
        if cross_x > screen.width - 10:
            shift = cross_x - (screen.width - 60)
            screen.drag((x + 300, y + 40), (x + 300 - shift, y + 40))
            moved = wait_for(lambda: [w for w in screen.windows(app.process.pid)
                                      if w[3] == WELCOME_WIDTH and w[1] < x], STEP_TIMEOUT, app)
            if not moved:
                fail("the welcome dialog did not follow its caption", app.end())
            window, x, y, width, height = moved[0]
            cross_x = x + 1416 - 22
        screen.click(cross_x, y + 17 + 22)
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("the welcome dialog's close cross did not close it", app.end())
        send_close_request(screen, main[0])
    except BaseException:
        app.end()
        raise
    app.wait_exit("the close request")


def red_box(screen):
    """Bounding box (left, top, right, bottom) of the pure red pixels on the screen, or None."""
    data = screen.pixels()
    left, top, right, bottom = screen.width, screen.height, -1, -1
    for match in RED.finditer(data):
        offset = match.start()
        if offset % 4:
            continue
        x, y = (offset // 4) % screen.width, (offset // 4) // screen.width
        left, top = min(left, x), min(top, y)
        right, bottom = max(right, x), max(bottom, y)
    return None if right < 0 else (left, top, right, bottom)


def rectangle_creator(screen, main):
    """The centre of the rectangle creator button: the first creator of the tools column (at
    the left edge, under the title bar), whose icon is the topmost one filled in the
    library's shape colour in the column's left half."""
    data = screen.pixels()
    found = []
    for y in range(main[2] + 30, main[2] + main[4]):
        xs = [x for x in range(main[1], main[1] + TOOLS_COLUMN_WIDTH // 2)
              if screen.pixel(data, x, y) == ICON_FILL]
        if xs:
            found.append((y, min(xs), max(xs)))
        elif found:
            break
    if len(found) < 10:
        return None
    return ((found[0][1] + found[0][2]) // 2, (found[0][0] + found[-1][0]) // 2)


def changed_pixels(before, after, screen, box):
    """How many pixels inside box (left, top, right, bottom) differ, counted every 2 px."""
    left, top, right, bottom = box
    count = 0
    for y in range(top, bottom, 2):
        row = y * screen.width * 4
        if before[row + left * 4:row + right * 4] == after[row + left * 4:row + right * 4]:
            continue
        count += sum(1 for x in range(left, right, 2)
                     if screen.pixel(before, x, y) != screen.pixel(after, x, y))
    return count


def find_saved(folders, name):
    """The path of "<name>.zis" somewhere under folders, or None."""
    for root, _dirs, files in os.walk(folders):
        if name + ".zis" in files:
            return os.path.join(root, name + ".zis")
    return None


def save_screenshot(screen, output_folder, name):
    path = os.path.join(output_folder, name)
    screen.save_png(path)
    print("screenshot: " + path)


def save_through_dialog(screen, app, main, folders, name, modifiers, shortcut):
    """Presses S with modifiers (the shortcut, so named in messages) on the main window, types
    name into the save file dialog and presses Enter; gives the saved file."""
    keys_to(screen, main[0], "s", modifiers)
    save = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
    if not save:
        fail(shortcut + " opened no save file dialog", app.end())
    time.sleep(1)  # the file dialog lists its folder before its name field takes keys
    screen.focus(save[0][0])
    screen.type_text(name)
    screen.key("Return")
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("Enter did not close the save file dialog", app.end())
    saved = wait_for(lambda: find_saved(folders, name), STEP_TIMEOUT, app)
    if not saved:
        fail("no \"%s.zis\" was saved" % name, app.end())
    return saved


def keys_to(screen, window, name, modifiers=()):
    screen.focus(window)
    screen.key(name, modifiers)


def new_document_path(program, document, folders, output_folder, screen):
    """Steps 2 to 6; gives the saved file."""
    app, main = start(program, folders, "edited", screen, document)
    try:
        if not wait_for(lambda: red_box(screen), TIMEOUT, app):
            fail("the document's page did not show its red rectangle", app.end())
        time.sleep(1)  # the window takes no mouse input in its first moments

        # 2: Ctrl+N, Enter.
        keys_to(screen, main[0], "n", ["Control_L"])
        dialog = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
        if not dialog:
            fail("Ctrl+N opened no new-document dialog", app.end())
        time.sleep(0.5)  # a new window takes keys once its content has its focus
        keys_to(screen, dialog[0][0], "Return")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Enter did not accept the new-document dialog", app.end())
        if not wait_for(lambda: not red_box(screen), STEP_TIMEOUT, app):
            fail("the new document did not replace the open one", app.end())
        time.sleep(0.5)  # the tools column follows the new document

        # 3: the rectangle creator, then a drag on the page.
        creator = rectangle_creator(screen, main)
        if creator is None:
            fail("the rectangle creator button was not found", app.end())
        screen.click(*creator)
        time.sleep(0.3)  # the page view's cursor and tool change with the creator
        before = screen.pixels()
        centre = (main[1] + main[3] // 2, main[2] + main[4] // 2)
        area = (centre[0] - 160, centre[1] - 120, centre[0] + 160, centre[1] + 120)
        screen.drag((centre[0] - 100, centre[1] - 60), (centre[0] + 100, centre[1] + 60))
        if not wait_for(lambda: changed_pixels(before, screen.pixels(), screen, area) > 1000,
                        STEP_TIMEOUT, app):
            fail("the drag on the page drew no rectangle", app.end())
        time.sleep(0.5)  # the layout toolbar shows for the selected rectangle

        # 4: the File menu over the layout toolbar, on a screenshot.
        screen.focus(main[0])
        screen.click(main[1] + FILE_TITLE[0], main[2] + FILE_TITLE[1])
        menu = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
        if not menu:
            fail("a click on the File title opened no menu", app.end())
        time.sleep(0.5)  # the menu's window is mapped before it is drawn
        save_screenshot(screen, output_folder, "new_document_file_menu.png")
        screen.key("Escape")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Escape did not close the File menu", app.end())

        # 5: Ctrl+S, a typed name, Enter.
        saved = save_through_dialog(screen, app, main, folders, DOCUMENT_NAME, ["Control_L"],
                                    "Ctrl+S")
        time.sleep(0.5)  # the file appears before the save has finished

        # 6: Ctrl+Q.
        keys_to(screen, main[0], "q", ["Control_L"])
    except BaseException:
        app.end()
        raise
    app.wait_exit("Ctrl+Q")
    return saved


def main():
    if len(sys.argv) != 5:
        fail("usage: zekraapp_new_document_path.py PROGRAM MAKE_DOCUMENT READ_DOCUMENT "
             "OUTPUT_FOLDER")
    program, make_document, read_document, output_folder = sys.argv[1:5]
    if not os.environ.get("DISPLAY"):
        fail("no X display (run the tests under xvfb-run)")
    os.makedirs(output_folder, exist_ok=True)
    offscreen = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with tempfile.TemporaryDirectory() as folders:
        document = os.path.join(folders, "three rectangles.zis")
        made = subprocess.run([make_document, document], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, env=offscreen)
        if made.returncode != 0 or not os.path.isfile(document):
            fail("the starting document could not be made", made.stdout)
        screen = Screen()
        welcome_then_close(program, folders, screen)
        saved = new_document_path(program, document, folders, output_folder, screen)
        screen.xdisplay.close()

        # 7: the saved document opens again with the rectangle alone.
        library = os.path.join(os.path.dirname(os.path.abspath(program)), "Template")
        read = subprocess.run([read_document, saved, library], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, env=offscreen)
        if read.returncode != 0:
            fail("the saved document did not open again", read.stdout)
        symbols = [line.split()[1] for line in read.stdout.decode("utf-8", "replace").splitlines()
                   if line.startswith("symbol ")]
        if symbols != [RECTANGLE_GUID]:
            fail("the saved document holds %s, not one rectangle" % symbols, read.stdout)
    print("PASS: welcome closed, new document from Ctrl+N and Enter, rectangle drawn, saved "
          "as \"%s.zis\", clean exit on Ctrl+Q, reopened with one rectangle" % DOCUMENT_NAME)


if __name__ == "__main__":
    main()
