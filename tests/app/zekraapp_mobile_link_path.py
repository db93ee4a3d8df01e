#!/usr/bin/env python3
"""End-to-end path through the mobile link on the real program, driven by X input as a user
would, with a phone played by the helper program zekra_link_peer:

1. ZekraApp started without a document (its link on 127.0.0.1, on a free port) shows the
   welcome dialog; Escape closes it;
2. the File menu's "手机互联" opens the link dialog, whose switch is off;
3. a click on the switch turns it on and the dialog shows a QR code; the screen is saved as
   "waiting.png" into OUTPUT_FOLDER;
4. the peer reads the code from that screenshot and links under the name "测试手机"; it prints
   "linked", and the dialog shows no code any more but the green "已连接"; the screen is saved
   as "linked.png";
5. a click on the switch turns it off: the link ends (the peer prints "ended") and the port
   takes no connection;
6. Escape closes the dialog and Ctrl+Q ends the program with exit code 0.

Usage: zekraapp_mobile_link_path.py PROGRAM PEER OUTPUT_FOLDER
Runs on the X display named by DISPLAY (the tests' Xvfb, no window manager). Every wait is
bounded; the program and the peer are killed if they outlive them.
"""
import os
import queue
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    LINK_TIMEOUT, STEP_TIMEOUT, SWITCH_OFF, SWITCH_ON, arguments, colour_centre, dark_pixels,
    fail, keys_to, open_link_dialog, other_windows, save_screenshot, screen_session,
    show_link_code, start, wait_for, wait_for_welcome, wait_settled, welcome_windows,
    window_box, write_link_settings)

PHONE_NAME = "测试手机"


class Peer:
    """zekra_link_peer on a screenshot: its output lines come in through a queue. With commands
    it takes the commands that command() writes to its standard input."""

    def __init__(self, program, screenshot, commands=False):
        self.process = subprocess.Popen(
            [program, screenshot, PHONE_NAME] + (["--commands"] if commands else []),
            stdin=subprocess.PIPE if commands else subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT)
        self.lines = queue.Queue()
        self.seen = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.decode("utf-8", "replace").rstrip("\n"))

    def command(self, line):
        self.process.stdin.write((line + "\n").encode("utf-8"))
        self.process.stdin.flush()

    def wait_line(self, prefix, timeout):
        """The first output line starting with prefix within timeout seconds, else None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=0.2)
            except queue.Empty:
                continue
            self.seen.append(line)
            if line.startswith(prefix):
                return line
        return None

    def output(self):
        return ("\n".join(self.seen)).encode("utf-8")

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()


def port_takes_connection(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=3):
            return True
    except OSError:
        return False


def link_path(program, peer_program, folders, output_folder, screen):
    write_link_settings()
    app, main = start(program, folders, "mobile-link-path", screen)
    with app:
        # 1: the welcome dialog goes with Escape.
        welcome = wait_for_welcome(screen, app)
        keys_to(screen, welcome[0], "Escape")
        if not wait_for(lambda: not welcome_windows(screen, app), STEP_TIMEOUT, app):
            fail("Escape did not close the welcome dialog", app.end())
        if not wait_settled(screen, window_box(main), app):
            fail("the window did not hold still once the welcome dialog closed", app.end())

        # 2 and 3: File, "手机互联"; the switch on, the code shown.
        dialog = open_link_dialog(screen, app, main)
        box = window_box(dialog)
        switch = show_link_code(screen, app, dialog)
        # The green of the switch alone; "已连接" adds its own green text.
        green = colour_centre(screen, box, SWITCH_ON)[1]
        waiting = save_screenshot(screen, output_folder, "waiting.png")

        # 4: the peer reads the code and links.
        peer = Peer(peer_program, waiting)
        try:
            code = peer.wait_line("code ", STEP_TIMEOUT)
            if not code:
                fail("the peer read no pairing code from the screenshot",
                     app.end() + b"\n--- peer ---\n" + peer.output())
            port = int(code.rsplit(":", 1)[1])
            if not peer.wait_line("linked", LINK_TIMEOUT):
                fail("the peer did not link", app.end() + b"\n--- peer ---\n" + peer.output())
            if not wait_for(lambda: dark_pixels(screen, box) < 1000, STEP_TIMEOUT, app):
                fail("the dialog still shows the QR code while linked", app.end())
            if not wait_for(lambda: colour_centre(screen, box, SWITCH_ON)[1] > green + 20,
                            STEP_TIMEOUT, app):
                fail("the dialog does not show the link in green", app.end())
            if not wait_settled(screen, box, app):
                fail("the link dialog did not hold still with the phone linked", app.end())
            save_screenshot(screen, output_folder, "linked.png")

            # 5: the switch off ends the link and closes the port.
            screen.click(*switch)
            if not wait_for(lambda: colour_centre(screen, box, SWITCH_OFF)[1] > 100,
                            STEP_TIMEOUT, app):
                fail("a click on the switch did not turn it off", app.end())
            if not peer.wait_line("ended", STEP_TIMEOUT):
                fail("the link did not end with the switch off",
                     app.end() + b"\n--- peer ---\n" + peer.output())
            if port_takes_connection(port):
                fail("port %d still takes connections with the switch off" % port, app.end())
        finally:
            peer.end()

        # 6: Escape closes the dialog, Ctrl+Q ends the program.
        keys_to(screen, dialog[0], "Escape")
        if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("Escape did not close the link dialog", app.end())
        keys_to(screen, main[0], "q", ["Control_L"])
    app.wait_exit("Ctrl+Q")


def main():
    program, peer_program, output_folder = arguments(["PROGRAM", "PEER", "OUTPUT_FOLDER"])
    with screen_session(output_folder) as (folders, screen):
        link_path(program, peer_program, folders, output_folder, screen)
    print("PASS: \"手机互联\" opened the link dialog, the switch showed a QR code, the peer "
          "linked from a screenshot of it, and the switch off ended the link and closed the "
          "port")


if __name__ == "__main__":
    main()
