#!/usr/bin/env python3
"""End-to-end check of the program: it starts, shows its main window and, when the window
gets the close request a window manager sends (WM_DELETE_WINDOW), shuts the core down and
exits with code 0.

Usage: zekraapp_close_window.py PROGRAM
Runs on the X display named by DISPLAY (the tests' Xvfb, which has no window manager). Every
wait is bounded; the program is killed if it outlives them.
"""
import os
import subprocess
import sys
import tempfile
import time

try:
    from Xlib import X, Xatom, display, error, protocol
except ImportError:
    print("FAIL: python3-xlib is not installed", file=sys.stderr)
    sys.exit(1)

WINDOW_TIMEOUT = 60
EXIT_TIMEOUT = 30


def fail(message, output=b""):
    print("FAIL: " + message, file=sys.stderr)
    if output:
        print("--- program output ---", file=sys.stderr)
        print(output.decode("utf-8", "replace"), file=sys.stderr)
    sys.exit(1)


def window_of_process(xdisplay, pid, main=True):
    """A mapped top-level window of process pid that accepts WM_DELETE_WINDOW, or None: with
    main, the main window; otherwise one of its dialogs, which are windows of their own,
    transient for the main window."""
    net_wm_pid = xdisplay.intern_atom("_NET_WM_PID")
    wm_protocols = xdisplay.intern_atom("WM_PROTOCOLS")
    wm_delete = xdisplay.intern_atom("WM_DELETE_WINDOW")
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
            if (window.get_wm_transient_for() is None) != main:
                continue
            return window
        except (error.BadWindow, error.BadDrawable):
            continue  # the window went away while we looked at it
    return None


def send_close_request(xdisplay, window):
    wm_protocols = xdisplay.intern_atom("WM_PROTOCOLS")
    wm_delete = xdisplay.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(
        window=window,
        client_type=wm_protocols,
        data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    xdisplay.flush()


def main():
    if len(sys.argv) != 2:
        fail("usage: zekraapp_close_window.py PROGRAM")
    program = sys.argv[1]
    if not os.environ.get("DISPLAY"):
        fail("no X display (run the tests under xvfb-run)")

    with tempfile.TemporaryDirectory() as folders:
        env = dict(os.environ)
        for name, variable in (("Template", "ZEKRA_TEMPLATE_PATH"),
                               ("Resource", "ZEKRA_RESOURCE_PATH")):
            path = os.path.join(folders, name)
            os.mkdir(path)
            env[variable] = path
        env["QT_QPA_PLATFORM"] = "xcb"
        output_path = os.path.join(folders, "output.txt")
        with open(output_path, "w+b") as output_file:
            process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                                       stdout=output_file, stderr=subprocess.STDOUT)
            try:
                xdisplay = display.Display()
                deadline = time.monotonic() + WINDOW_TIMEOUT
                window = None
                while window is None:
                    if process.poll() is not None:
                        break
                    if time.monotonic() > deadline:
                        break
                    window = window_of_process(xdisplay, process.pid)
                    if window is None:
                        time.sleep(0.2)
                if window is not None:
                    # The welcome dialog is modal: the user closes it before the main window
                    # takes a close request.
                    deadline = time.monotonic() + WINDOW_TIMEOUT
                    dialog = None
                    while dialog is None and process.poll() is None \
                            and time.monotonic() < deadline:
                        dialog = window_of_process(xdisplay, process.pid, main=False)
                        if dialog is None:
                            time.sleep(0.2)
                    if dialog is not None:
                        send_close_request(xdisplay, dialog)
                        while window_of_process(xdisplay, process.pid, main=False) is not None \
                                and time.monotonic() < deadline:
                            time.sleep(0.2)
                    send_close_request(xdisplay, window)
                    try:
                        process.wait(timeout=EXIT_TIMEOUT)
                    except subprocess.TimeoutExpired:
                        pass
                xdisplay.close()
            finally:
                running = process.poll() is None
                if running:
                    process.kill()
                    process.wait()
            output_file.seek(0)
            output = output_file.read()

    if window is None:
        if running:
            fail("no window of the program appeared within %d s" % WINDOW_TIMEOUT, output)
        fail("the program ended with code %d before it showed a window" % process.returncode,
             output)
    if running:
        fail("the program did not end within %d s of the close request" % EXIT_TIMEOUT, output)
    if process.returncode != 0:
        fail("the program exited with code %d" % process.returncode, output)
    if b"open the welcome dialog" not in output:
        fail("the welcome dialog was not requested", output)
    if b"zekra uninitialized" not in output:
        fail("the core was not shut down after the event loop", output)
    print("PASS: window shown, closed by WM_DELETE_WINDOW, exit code 0, core shut down")


if __name__ == "__main__":
    main()
