#!/usr/bin/env python3
"""End-to-end user path on the real program, driven by X input as a user would:

1. ZekraApp started with a ".zis" document on its command line shows that document's page
   (its red rectangle appears on the screen, and no welcome dialog opens);
2. a mouse drag of the red rectangle moves it;
3. the close request then leaves the program running with the save reminder open;
4. started again on the unmodified document, the close request ends it with exit code 0.

Usage: zekraapp_user_path.py PROGRAM MAKE_DOCUMENT
MAKE_DOCUMENT is the helper that writes the document (zekra_make_document). Runs on the X
display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is bounded; the
program is killed if it outlives them.
"""
import os
import re
import subprocess
import sys
import tempfile
import time

try:
    from Xlib import X, Xatom, display, error, protocol
    from Xlib.ext import xtest
except ImportError:
    print("FAIL: python3-xlib is not installed", file=sys.stderr)
    sys.exit(1)

TIMEOUT = 60
EXIT_TIMEOUT = 30
RED = re.compile(b"\x00\x00\xff.", re.DOTALL)  # B, G, R, pad of pure red
# The title bar and the property strip lie above this row; the strip shows previews of the
# selected symbol, which must not count as the rectangle on the page.
PAGE_TOP = 120


def fail(message, output=b""):
    print("FAIL: " + message, file=sys.stderr)
    if output:
        print("--- program output ---", file=sys.stderr)
        print(output.decode("utf-8", "replace"), file=sys.stderr)
    sys.exit(1)


def windows_of_process(xdisplay, pid):
    """The mapped top-level windows of process pid that accept WM_DELETE_WINDOW, as (window,
    is_main): the main window is the one that is transient for no other."""
    net_wm_pid = xdisplay.intern_atom("_NET_WM_PID")
    wm_protocols = xdisplay.intern_atom("WM_PROTOCOLS")
    wm_delete = xdisplay.intern_atom("WM_DELETE_WINDOW")
    found = []
    for window in xdisplay.screen().root.query_tree().children:
        try:
            owner = window.get_full_property(net_wm_pid, Xatom.CARDINAL)
            if owner is None or owner.value[0] != pid:
                continue
            if window.get_attributes().map_state != X.IsViewable:
                continue
            protocols = window.get_full_property(wm_protocols, Xatom.ATOM)
            if protocols is None or wm_delete not in protocols.value:
                continue
            found.append((window, window.get_wm_transient_for() is None))
        except (error.BadWindow, error.BadDrawable):
            continue  # the window went away while we looked at it
    return found


def main_window(xdisplay, pid):
    for window, is_main in windows_of_process(xdisplay, pid):
        if is_main:
            return window
    return None


def dialogs(xdisplay, pid):
    return [window for window, is_main in windows_of_process(xdisplay, pid) if not is_main]


def send_close_request(xdisplay, window):
    wm_protocols = xdisplay.intern_atom("WM_PROTOCOLS")
    wm_delete = xdisplay.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(
        window=window,
        client_type=wm_protocols,
        data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    xdisplay.flush()


def red_box(xdisplay):
    """Bounding box (left, top, right, bottom) of the pure red pixels below PAGE_TOP on the
    screen, or None."""
    screen = xdisplay.screen()
    width, height = screen.width_in_pixels, screen.height_in_pixels
    data = screen.root.get_image(0, 0, width, height, X.ZPixmap, 0xffffffff).data
    data = data[PAGE_TOP * width * 4:]
    left, top, right, bottom = width, height, -1, -1
    for match in RED.finditer(data):
        offset = match.start()
        if offset % 4:
            continue
        pixel = offset // 4
        x, y = pixel % width, pixel // width + PAGE_TOP
        left, top = min(left, x), min(top, y)
        right, bottom = max(right, x), max(bottom, y)
    if right < 0:
        return None
    return (left, top, right, bottom)


def wait_for(condition, timeout, process):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return None
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    return None


def drag(xdisplay, start, end, steps=12):
    xtest.fake_input(xdisplay, X.MotionNotify, x=start[0], y=start[1])
    xdisplay.sync()
    time.sleep(0.1)
    xtest.fake_input(xdisplay, X.ButtonPress, 1)
    xdisplay.sync()
    time.sleep(0.1)
    for step in range(1, steps + 1):
        x = start[0] + (end[0] - start[0]) * step // steps
        y = start[1] + (end[1] - start[1]) * step // steps
        xtest.fake_input(xdisplay, X.MotionNotify, x=x, y=y)
        xdisplay.sync()
        time.sleep(0.03)
    xtest.fake_input(xdisplay, X.ButtonRelease, 1)
    xdisplay.sync()


class Program:
    """ZekraApp with a document, its output collected in a file."""

    def __init__(self, program, document, folders, name):
        env = dict(os.environ)
        # The document's shapes come from the library beside the program; the resource
        # library is a fresh one.
        env.pop("ZEKRA_TEMPLATE_PATH", None)
        resources = os.path.join(folders, name + "-Resource")
        os.mkdir(resources)
        env["ZEKRA_RESOURCE_PATH"] = resources
        env["QT_QPA_PLATFORM"] = "xcb"
        self.output_file = open(os.path.join(folders, name + ".txt"), "w+b")
        self.process = subprocess.Popen([program, document], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.output_file, stderr=subprocess.STDOUT)

    def output(self):
        self.output_file.flush()
        self.output_file.seek(0)
        return self.output_file.read()

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.output_file.closed:
            return self.text
        self.text = self.output()
        self.output_file.close()
        return self.text


def show_document(xdisplay, app):
    window = wait_for(lambda: main_window(xdisplay, app.process.pid), TIMEOUT, app.process)
    if window is None:
        fail("no main window appeared", app.end())
    box = wait_for(lambda: red_box(xdisplay), TIMEOUT, app.process)
    if box is None:
        fail("the document's page did not show its red rectangle", app.end())
    # The window takes no mouse input in its first half second.
    time.sleep(1)
    return window, red_box(xdisplay) or box


def main():
    if len(sys.argv) != 3:
        fail("usage: zekraapp_user_path.py PROGRAM MAKE_DOCUMENT")
    program, make_document = sys.argv[1], sys.argv[2]
    if not os.environ.get("DISPLAY"):
        fail("no X display (run the tests under xvfb-run)")

    with tempfile.TemporaryDirectory() as folders:
        document = os.path.join(folders, "three rectangles.zis")
        made = subprocess.run([make_document, document], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, env=dict(os.environ,
                                                                 QT_QPA_PLATFORM="offscreen"))
        if made.returncode != 0 or not os.path.isfile(document):
            fail("the document could not be made", made.stdout)
        xdisplay = display.Display()

        # 1-3: show, drag, close with the change unsaved.
        app = Program(program, document, folders, "edited")
        try:
            window, box = show_document(xdisplay, app)
            if dialogs(xdisplay, app.process.pid):
                fail("a dialog opened over the document", app.end())
            left, top, right, bottom = box
            start = ((left + right) // 2, (top + bottom) // 2)
            drag(xdisplay, start, (start[0] + 90, start[1] + 70))
            moved = wait_for(lambda: (red_box(xdisplay) or box)[:2] != box[:2] and red_box(
                xdisplay), 10, app.process)
            if not moved:
                fail("the drag did not move the rectangle (still at %s)" % (box,), app.end())
            if moved[0] <= left or moved[1] <= top:
                fail("the rectangle moved the wrong way: %s -> %s" % (box, moved), app.end())
            send_close_request(xdisplay, window)
            reminder = wait_for(lambda: dialogs(xdisplay, app.process.pid), 10, app.process)
            if app.process.poll() is not None:
                fail("the program ended with unsaved changes", app.end())
            if not reminder:
                fail("no save reminder opened on the close request", app.end())
            time.sleep(0.5)
            if app.process.poll() is not None:
                fail("the program ended while the reminder was open", app.end())
        finally:
            output = app.end()

        # 4: the unmodified document ends on the close request.
        app = Program(program, document, folders, "unmodified")
        try:
            window, box = show_document(xdisplay, app)
            send_close_request(xdisplay, window)
            try:
                app.process.wait(timeout=EXIT_TIMEOUT)
            except subprocess.TimeoutExpired:
                fail("the program did not end within %d s of the close request" % EXIT_TIMEOUT,
                     app.end())
            code = app.process.returncode
        finally:
            output = app.end()
        xdisplay.close()
        if code != 0:
            fail("the program exited with code %d" % code, output)
        if b"zekra uninitialized" not in output:
            fail("the core was not shut down after the event loop", output)
    print("PASS: document shown, rectangle dragged, reminder on close, clean exit unmodified")


if __name__ == "__main__":
    main()
