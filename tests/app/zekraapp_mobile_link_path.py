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
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, arguments, fail, keys_to, other_windows, save_screenshot, start,
    wait_for, wait_for_welcome, welcome_windows)

# The dialog's size.
DIALOG_SIZE = (420, 520)
# The File ("文件") title in the menu bar, from the main window's top left corner.
FILE_TITLE = (72, 11)
# "手机互联" in the open File menu, relative to the title: below twelve entries of about 25.5
# pixels (the first centred 23 pixels under the title) and two separators of about 10.
LINK_ENTRY = (30, 23 + 12 * 25.5 + 2 * 10)
# The switch's track: grey while off, green while on.
SWITCH_OFF = (0xc4, 0xc4, 0xc4)
SWITCH_ON = (0x2e, 0x9e, 0x3e)
PHONE_NAME = "测试手机"
# Seconds the peer gets to link once it has read the code.
LINK_TIMEOUT = 30


def write_link_settings():
    """The program's settings file in this test's own config folder: the link listens on a
    free port."""
    config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.environ["HOME"], ".config")
    folder = os.path.join(config, "Zekra")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Kestrow.conf"), "w", encoding="utf-8") as settings:
        settings.write("[link]\nport=0\n")


def colour_box(screen, box, colour):
    """The centre of the pixels of colour inside box (left, top, width, height) of the screen,
    and their number; (None, 0) when there are none."""
    data = screen.pixels()
    left, top, width, height = box
    xs = ys = count = 0
    for y in range(max(top, 0), min(top + height, screen.height)):
        for x in range(max(left, 0), min(left + width, screen.width)):
            if screen.pixel(data, x, y) == colour:
                xs += x
                ys += y
                count += 1
    if not count:
        return None, 0
    return (xs // count, ys // count), count


def dark_pixels(screen, box):
    """The number of black pixels inside box (left, top, width, height), every second one."""
    data = screen.pixels()
    left, top, width, height = box
    return sum(1 for y in range(top, top + height, 2) for x in range(left, left + width, 2)
               if screen.pixel(data, x, y) == (0, 0, 0))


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
    os.environ["ZEKRA_LINK_ADDRESS"] = "127.0.0.1"
    app, main = start(program, folders, "mobile-link-path", screen)
    with app:
        # 1: the welcome dialog goes with Escape.
        welcome = wait_for_welcome(screen, app)
        keys_to(screen, welcome[0], "Escape")
        if not wait_for(lambda: not welcome_windows(screen, app), STEP_TIMEOUT, app):
            fail("Escape did not close the welcome dialog", app.end())
        time.sleep(0.5)

        # 2: File, "手机互联".
        screen.focus(main[0])
        title = (main[1] + FILE_TITLE[0], main[2] + FILE_TITLE[1])
        screen.click(*title)
        if not wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app):
            fail("a click on the File title opened no menu", app.end())
        time.sleep(0.5)  # the menu's window is mapped before it is drawn
        screen.click(int(title[0] + LINK_ENTRY[0]), int(title[1] + LINK_ENTRY[1]))
        found = wait_for(lambda: [w for w in other_windows(screen, app, main)
                                  if (w[3], w[4]) == DIALOG_SIZE], STEP_TIMEOUT, app)
        if not found:
            fail("\"手机互联\" opened no link dialog", app.end())
        dialog = found[0]
        box = (dialog[1], dialog[2], dialog[3], dialog[4])
        time.sleep(1)  # the window takes no mouse input in its first moments
        switch, _count = colour_box(screen, box, SWITCH_OFF)
        if switch is None:
            fail("the link dialog shows no switch that is off", app.end())

        # 3: the switch on, the code shown.
        screen.click(*switch)
        if not wait_for(lambda: colour_box(screen, box, SWITCH_ON)[1] > 100, STEP_TIMEOUT, app):
            fail("a click on the switch did not turn it on", app.end())
        if not wait_for(lambda: dark_pixels(screen, box) > 2000, STEP_TIMEOUT, app):
            fail("the dialog shows no QR code with the link on", app.end())
        time.sleep(0.5)
        # The green of the switch alone; "已连接" adds its own green text.
        green = colour_box(screen, box, SWITCH_ON)[1]
        waiting = os.path.join(output_folder, "waiting.png")
        save_screenshot(screen, output_folder, "waiting.png")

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
            if not wait_for(lambda: colour_box(screen, box, SWITCH_ON)[1] > green + 20,
                            STEP_TIMEOUT, app):
                fail("the dialog does not show the link in green", app.end())
            time.sleep(0.5)
            save_screenshot(screen, output_folder, "linked.png")

            # 5: the switch off ends the link and closes the port.
            screen.click(*switch)
            if not wait_for(lambda: colour_box(screen, box, SWITCH_OFF)[1] > 100,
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
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        screen = Screen()
        link_path(program, peer_program, folders, output_folder, screen)
        screen.close()
    print("PASS: \"手机互联\" opened the link dialog, the switch showed a QR code, the peer "
          "linked from a screenshot of it, and the switch off ended the link and closed the "
          "port")


if __name__ == "__main__":
    main()
