"""What the end-to-end scripts of the real program share: the X display with the program's
windows, the picture on the screen and the user's input (python3-xlib with the XTEST
extension); the program started in its own folders, waited for and ended; the steps of the
welcome dialog and the save file dialog; the mobile link's dialog; and the helper programs that
write and read documents.

The scripts run on the X display named by DISPLAY (the tests' Xvfb, which has no window
manager, so a script gives a window the keyboard focus and sends the close request as a
window manager would). Every wait is bounded; a program that outlives them is killed.

A script beside this file imports it after putting its own folder first on sys.path.
"""
import contextlib
import os
import re
import select
import shutil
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


def deadline_scale():
    """How many times its idle-machine length every deadline of the scripts gets: the
    ZEKRA_TEST_DEADLINE_SCALE of the environment (at least 1), else 2, which covers a machine
    running twice as many tests as it has cores. A wait whose condition holds returns at once,
    so only a step that fails takes longer to say so."""
    try:
        scale = float(os.environ.get("ZEKRA_TEST_DEADLINE_SCALE", "2"))
    except ValueError:
        scale = 2.0
    return max(1.0, scale)


DEADLINE_SCALE = deadline_scale()


def deadline(seconds):
    """seconds, a wait's deadline on an idle machine, for this machine (DEADLINE_SCALE). Not
    for the watches that must see nothing happen for a while (keeps_running)."""
    return seconds * DEADLINE_SCALE


# Seconds to wait for the program's main window and for its first picture.
TIMEOUT = deadline(60)
# Seconds to wait for the answer to one step of the user.
STEP_TIMEOUT = deadline(15)
# The property strip lies under the title bar; its decoration row ends with the effect box and
# the frame box, 85 pixels square with a grey border.
STRIP_TOP, STRIP_BOTTOM = 30, 140
BOX_BORDER = (122, 122, 122)
BOX_SIZE = 85
# Seconds a hand leaves between two steps of input once the program has taken the first
# (Screen.taken), and the pause left instead when no program answers for the window the input
# went to.
INPUT_PAUSE = 0.02
UNTOLD_PAUSE = 0.15
# Seconds a click's button and a drag's button are held once the program has taken the press.
CLICK_HOLD = 0.05
DRAG_HOLD = 0.1
# Seconds a window that got the keyboard focus is left before the next input, once the program
# has taken the focus change.
FOCUS_HOLD = 0.1
# Two presses make a double click when they come within the double-click interval (400 ms)
# and this many pixels of each other; two clicks at one place come this many seconds apart.
DOUBLE_CLICK_DISTANCE = 8
SEPARATE_CLICKS = 0.5
# Seconds a raised window gets at most to draw again where others covered it, and between two
# looks at that part of the screen.
RAISE_REPAINT = 0.5
RAISE_LOOK = 0.05
# Seconds between two looks at a picture that should hold still (wait_settled).
SETTLE_INTERVAL = 0.15
# Seconds to the second look of a wait; the pauses between looks then double up to their
# longest (poll_intervals).
FIRST_LOOK = 0.04
# The main window takes no mouse press or wheel turn in its first half second on the screen (a
# start-up mask, which shows nothing); the margin covers the moment between the window's
# mapping, which a script sees, and the program's note of it.
STARTUP_MASK = 0.5 + 0.3
# The status bar along the bottom of the main window: its message names what the user's last
# step started, such as the tool chosen.
STATUS_BAR_HEIGHT = 30
# Seconds to wait for the program's end once it was asked to end. A program of the sanitizer
# build (ZEKRA_SANITIZED_BUILD, set by that build's test registration) goes on after its own
# end: LeakSanitizer scans the whole heap and symbolises every leak report's stack before the
# process exits (about 40 s for ZekraApp with the suite running).
SANITIZED_BUILD = os.environ.get("ZEKRA_SANITIZED_BUILD") == "1"
EXIT_TIMEOUT = 240 if SANITIZED_BUILD else deadline(30)
# The keysyms of the characters typed into fields that are not named by the character itself.
TYPED_KEYSYMS = {"/": "slash", ".": "period", "-": "minus", "_": "underscore", " ": "space"}
RED = re.compile(b"\x00\x00\xff.", re.DOTALL)  # B, G, R, pad of pure red
RED_PIXEL = b"\x00\x00\xff"  # B, G, R of pure red
# The welcome dialog's window title, by which its window is told from the others.
WELCOME_TITLE = "欢迎"
# Its close cross: the 45-pixel square at the right end of its caption, which starts 17 pixels
# in from the top and left and ends 43 pixels short of the dialog's right edge.
WELCOME_CLOSE = (-43 - 22, 17 + 22)
# The new-document tile, from the welcome dialog's top left corner: the content starts at
# (17, 67); the recent list's first tile lies below its title, about 135 to 245 px down, and
# spans the 223-pixel panel less its side margins.
NEW_TILE = (17 + 111, 67 + 125)
# Share of pure white pixels in the middle of the main window once a new page shows.
PAGE_SHARE = 0.5
# The mobile link's dialog: its size, and how it is opened: the File ("文件") title in the
# menu bar, from the main window's top left corner, and "手机互联" in the open File menu,
# relative to the title: below twelve entries of about 25.5 pixels (the first centred 23
# pixels under the title) and two separators of about 10.
LINK_DIALOG_SIZE = (420, 520)
FILE_TITLE = (72, 11)
LINK_ENTRY = (30, 23 + 12 * 25.5 + 2 * 10)
# The dialog's switch track: grey while off, green while on. The track shows about 800 pixels
# of its colour around its knob; the dialog has a few stray pixels of that grey elsewhere, so
# the switch counts as shown from half a track on.
SWITCH_OFF = (0xc4, 0xc4, 0xc4)
SWITCH_ON = (0x2e, 0x9e, 0x3e)
SWITCH_PIXELS = 400
# "发送到手机": the dialog's main button, filled with the accent colour while it is on and
# faded to 40 % over the dialog's grey while it is off; the pixels of its colour that show it
# (it is about 100 x 28).
SEND_BUTTON_ON = (0xa7, 0x00, 0x00)
SEND_BUTTON_OFF = (213, 147, 147)
SEND_BUTTON_PIXELS = 1000
# Seconds a phone gets to link once it has read the code. The wait ends as soon as it links;
# the deadline covers the companion's start and its reading of the code while the suite runs
# several tests per core.
LINK_TIMEOUT = deadline(60)


def colour_pattern(colour, tolerance=0):
    """A pattern that finds the pixels (B, G, R, pad) in screen bytes whose channels differ
    from colour's (R, G, B) by at most tolerance. It takes no bytes up, so every place is
    tried; a match is a pixel where it starts at a pixel's first byte (a multiple of 4)."""
    classes = b"".join(b"[" + re.escape(bytes([max(0, c - tolerance)])) + b"-" +
                       re.escape(bytes([min(255, c + tolerance)])) + b"]"
                       for c in reversed(colour))
    return re.compile(b"(?=" + classes + b")")


def pixel_count(data, colour):
    """How many pixels of colour (R, G, B) the screen bytes data hold."""
    return sum(1 for match in colour_pattern(colour).finditer(data) if match.start() % 4 == 0)


def row_matches(screen, data, y, left, right, pattern):
    """The x, from left up to right, of the pixels of row y of the screen bytes data that
    pattern (colour_pattern) finds, in order: what a look at each pixel with Screen.pixel
    finds, in C instead of Python."""
    start = (y * screen.width + left) * 4
    row = data[start:start + (right - left) * 4]
    return [left + match.start() // 4 for match in pattern.finditer(row)
            if match.start() % 4 == 0]


def box_matches(screen, box, pattern):
    """Row by row, (y, xs) of the pixels that pattern (colour_pattern) finds inside box (left,
    top, width, height) clipped to the screen, the x in order. Only the box is read from the
    screen."""
    clipped = screen.clip(box)
    if clipped is None:
        return
    first, upper, end, lower = clipped
    data = screen.grab(box)
    stride = (end - first) * 4
    for y in range(upper, lower):
        row = data[(y - upper) * stride:(y - upper + 1) * stride]
        yield y, [first + match.start() // 4 for match in pattern.finditer(row)
                  if match.start() % 4 == 0]


def _channel_table(value, tolerance):
    """The table for bytes.translate that maps the bytes within tolerance of value to 1 and the
    others to 0."""
    return bytes(1 if abs(byte - value) <= tolerance else 0 for byte in range(256))


def colour_mask(screen, data, area, colour, tolerance=0, step=1):
    """The pixels of area (left, top, right, bottom), clipped to the screen, every step-th of
    every step-th row: 1 where each channel lies within tolerance of colour's, else 0, row after
    row; gives those bytes and the length of a row. data holds the screen's pixels (B, G, R,
    pad bytes, Screen.pixels), or is None: then only area is grabbed. Whole rows go through
    bytes operations, so a wait can look at a large area many times."""
    clipped = screen.clip(area_box(area))
    if clipped is None:
        return b"", 0
    left, top, right, bottom = clipped
    if data is None:
        data = screen.grab((left, top, right - left, bottom - top))
        stride, x0, y0 = right - left, left, top
    else:
        stride, x0, y0 = screen.width, 0, 0
    rows = [data[((y - y0) * stride + left - x0) * 4:((y - y0) * stride + right - x0) * 4]
            for y in range(top, bottom, step)]
    mask = -1
    for channel, value in enumerate(reversed(colour)):
        plane = b"".join(row[channel::4 * step] for row in rows)
        mask &= int.from_bytes(plane.translate(_channel_table(value, tolerance)), "big")
    return mask.to_bytes(len(plane), "big"), len(range(left, right, step))


def colour_points(screen, data, area, colour, tolerance=10, step=3):
    """The sampled points (every step-th pixel each way) inside area (left, top, right,
    bottom), clipped to the screen, within tolerance of colour, row after row."""
    mask, width = colour_mask(screen, data, area, colour, tolerance, step)
    left, top = max(area[0], 0), max(area[1], 0)
    found = []
    index = mask.find(1)
    while index >= 0:
        row, column = divmod(index, width)
        found.append((left + column * step, top + row * step))
        index = mask.find(1, index + 1)
    return found


def colour_box(screen, data, area, colour, tolerance=12):
    """Bounding box (left, top, right, bottom) of the pixels within tolerance of colour inside
    area (left, top, right, bottom), or None; data as for colour_mask."""
    mask, width = colour_mask(screen, data, area, colour, tolerance)
    left, top = max(area[0], 0), max(area[1], 0)
    found = None
    start = mask.find(1)
    while start >= 0:
        row = start // width
        line = mask[row * width:(row + 1) * width]
        first, last, y = left + line.find(1), left + line.rfind(1), top + row
        found = (min(first, found[0]), found[1], max(last, found[2]), y) if found else \
            (first, y, last, y)
        start = mask.find(1, (row + 1) * width)
    return found


def colour_count(screen, area, colour, tolerance=0, step=1):
    """The number of pixels of area (left, top, right, bottom), every step-th of every step-th
    row, whose channels differ from colour's by at most tolerance. Only area is read from the
    screen."""
    return colour_mask(screen, None, area, colour, tolerance, step)[0].count(1)


def area_box(area):
    """The box (left, top, width, height) of area (left, top, right, bottom), right and bottom
    outside it."""
    return (area[0], area[1], area[2] - area[0], area[3] - area[1])


def write_png(path, width, height, rows):
    """Writes an RGB PNG of width x height pixels; rows holds each row's RGB bytes after its
    filter byte (0)."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def fail(message, output=b""):
    print("FAIL: " + message, file=sys.stderr)
    if output:
        print("--- program output ---", file=sys.stderr)
        print(output.decode("utf-8", "replace"), file=sys.stderr)
    sys.exit(1)


def arguments(names):
    """The script's command-line arguments, one for each of names (as the usage line names
    them); fails with the usage when they are not that many, and when there is no X display."""
    if len(sys.argv) != len(names) + 1:
        fail("usage: %s %s" % (os.path.basename(sys.argv[0]), " ".join(names)))
    if not os.environ.get("DISPLAY"):
        fail("no X display (run the tests under xvfb-run)")
    return sys.argv[1:]


class Screen:
    """The X display: the program's windows, the picture on the screen, and input."""

    def __init__(self):
        self.xdisplay = display.Display()
        self.root = self.xdisplay.screen().root
        self.width = self.xdisplay.screen().width_in_pixels
        self.height = self.xdisplay.screen().height_in_pixels
        self.wm_protocols = self.xdisplay.intern_atom("WM_PROTOCOLS")
        self.net_wm_ping = self.xdisplay.intern_atom("_NET_WM_PING")
        self.net_wm_pid = self.xdisplay.intern_atom("_NET_WM_PID")
        # The answers to pings are sent to the root window for its structure's watchers.
        self.root.change_attributes(event_mask=X.StructureNotifyMask)
        self._pings = 0
        # When and where the last press was made: (time.monotonic(), x, y), or None.
        self.last_press = None

    def close(self):
        self.xdisplay.close()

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

    def title(self, window):
        """The window's title (_NET_WM_NAME), "" when it has none or went away."""
        try:
            name = window.get_full_property(self.xdisplay.intern_atom("_NET_WM_NAME"),
                                            self.xdisplay.intern_atom("UTF8_STRING"))
        except (error.BadWindow, error.BadDrawable):
            return ""
        return name.value.decode("utf-8", "replace") if name else ""

    def accepts_close(self, window):
        """Whether window takes the close request of a window manager (WM_DELETE_WINDOW);
        menus and other popups do not."""
        wm_protocols = self.xdisplay.intern_atom("WM_PROTOCOLS")
        wm_delete = self.xdisplay.intern_atom("WM_DELETE_WINDOW")
        try:
            protocols = window.get_full_property(wm_protocols, Xatom.ATOM)
        except (error.BadWindow, error.BadDrawable):
            return False
        return protocols is not None and wm_delete in protocols.value

    def send_close_request(self, window):
        """The close request a window manager sends when the user closes window."""
        wm_protocols = self.xdisplay.intern_atom("WM_PROTOCOLS")
        wm_delete = self.xdisplay.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=wm_protocols,
                                             data=(32, [wm_delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event, event_mask=X.NoEventMask)
        self.xdisplay.flush()

    def pixels(self):
        """The screen as bytes B, G, R, pad per pixel, row by row."""
        return self.root.get_image(0, 0, self.width, self.height, X.ZPixmap, 0xffffffff).data

    def clip(self, box):
        """Box (left, top, width, height) clipped to the screen, as (left, top, right,
        bottom); None when nothing of it is on the screen."""
        left, top, width, height = box
        right = min(left + width, self.width)
        bottom = min(top + height, self.height)
        left, top = max(left, 0), max(top, 0)
        if right <= left or bottom <= top:
            return None
        return left, top, right, bottom

    def grab(self, box):
        """The part of the screen in box (left, top, width, height), clipped to the screen, as
        bytes B, G, R, pad per pixel; b"" when nothing of it is on the screen."""
        clipped = self.clip(box)
        if clipped is None:
            return b""
        left, top, right, bottom = clipped
        return self.root.get_image(left, top, right - left, bottom - top, X.ZPixmap,
                                   0xffffffff).data

    def cut(self, data, box):
        """The part in box (left, top, width, height) of data, a picture of the whole screen
        (pixels), as grab gives it."""
        clipped = self.clip(box)
        if clipped is None:
            return b""
        left, top, right, bottom = clipped
        return b"".join(data[(y * self.width + left) * 4:(y * self.width + right) * 4]
                        for y in range(top, bottom))

    def pixel(self, data, x, y):
        offset = (y * self.width + x) * 4
        return data[offset + 2], data[offset + 1], data[offset]

    def save_png(self, path, box=None):
        """Saves the screen, or the part of it in box (left, top, width, height), as a PNG."""
        data = self.pixels()
        left, top, width, height = box or (0, 0, self.width, self.height)
        rows = bytearray()
        for y in range(top, top + height):
            rows.append(0)
            row = data[(y * self.width + left) * 4:(y * self.width + left + width) * 4]
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::4], row[1::4], row[0::4]
            rows += rgb
        write_png(path, width, height, rows)

    # The program takes the user's input from its X connection in order, and answers a window
    # manager's ping (_NET_WM_PING, which every window of a Qt program answers) in that same
    # order: its answer comes once every event sent before the ping has been taken and handed
    # to its windows. So each step of the input below is told taken by a ping to the window it
    # went to, not guessed by a fixed pause, and a loaded machine can no longer let two steps
    # reach the program in one batch. A window of no known program (the bare screen) gets the
    # fixed pause a hand would leave instead.

    def taken(self, window=None, pause=INPUT_PAUSE):
        """Waits until the program owning window (by default the top-level window under the
        pointer) has taken every input sent so far: its answer to a ping. Then waits pause
        more, the moment a hand leaves between two steps. Gives whether the program
        answered; when it does not within STEP_TIMEOUT (it is busy or gone), the caller's own
        wait for the step's answer on the screen decides."""
        self.xdisplay.sync()
        if window is None:
            window = self.root.query_pointer().child
        answered = False
        if window and self._answers_pings(window):
            self._pings += 1
            serial = self._pings
            event = protocol.event.ClientMessage(
                window=window, client_type=self.wm_protocols,
                data=(32, [self.net_wm_ping, X.CurrentTime, window.id, serial, 0]))
            try:
                window.send_event(event, event_mask=X.NoEventMask)
                self.xdisplay.flush()
                answered = self._pong(window, serial, time.monotonic() + STEP_TIMEOUT)
            except (error.BadWindow, error.BadDrawable):
                answered = False
        # The ping's answer proves the program has taken the input; the pause that stays keeps
        # steps apart in time as a hand does, because Qt Quick judges holds, clicks and drags
        # by the time between events, which no answer of the program tells. Where no program
        # answered, nothing proves the step taken, so the longer pause a hand would leave
        # stands in; the caller then waits for the step's answer on the screen.
        time.sleep(pause if answered else max(pause, UNTOLD_PAUSE))
        return answered

    def _answers_pings(self, window):
        """Whether window is a program's window (it names its process), which answers a
        ping."""
        try:
            return window.get_full_property(self.net_wm_pid, Xatom.CARDINAL) is not None
        except (error.BadWindow, error.BadDrawable):
            return False

    def _pong(self, window, serial, deadline):
        """Reads the display's events until the answer to ping serial, sent to window, comes
        (to the root window, which this display watches); False when deadline passes first or
        window goes away unanswered (its program ended or closed it)."""
        while True:
            while self.xdisplay.pending_events():
                event = self.xdisplay.next_event()
                if event.type == X.ClientMessage and event.client_type == self.wm_protocols:
                    values = event.data[1]
                    if values[0] == self.net_wm_ping and values[3] == serial:
                        return True
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            if not select.select([self.xdisplay], [], [], min(left, 0.1))[0]:
                try:
                    window.get_geometry()
                except (error.BadWindow, error.BadDrawable):
                    return False

    def move(self, x, y):
        xtest.fake_input(self.xdisplay, X.MotionNotify, x=x, y=y)
        # Qt Quick places hover, the item under the pointer and a drag's start at the last
        # motion it handled, and shows nothing when it has taken one: the next press lands
        # where the pointer went once the motion was taken.
        self.taken()

    def click(self, x, y):
        # Two presses at one place within the double-click interval (400 ms) make a double
        # click; a click never becomes the second click of the one before it.
        if self.last_press is not None:
            since, px, py = self.last_press
            if abs(px - x) <= DOUBLE_CLICK_DISTANCE and abs(py - y) <= DOUBLE_CLICK_DISTANCE:
                # The press comes past the double-click interval of the one before it. The
                # program tells a double click from two clicks by the time between the presses
                # alone, so only time can keep this press a click of its own; nothing is
                # waited for that the program could report.
                time.sleep(max(0.0, since + SEPARATE_CLICKS - time.monotonic()))
        self.move(x, y)
        xtest.fake_input(self.xdisplay, X.ButtonPress, 1)
        self.last_press = (time.monotonic(), x, y)
        # A press and its release in one batch reach a popup menu or a dialog button before it
        # has taken the press, and no pixel shows that it has: the release follows once the
        # press was taken, and the button is held CLICK_HOLD more, for a popup that the press
        # opens to take the pointer before the release comes (it does so after the press was
        # handled, and nothing shows when).
        self.taken(pause=CLICK_HOLD)
        xtest.fake_input(self.xdisplay, X.ButtonRelease, 1)
        # A click shows nothing until its answer, which the caller waits for; the next input
        # comes once the release was taken.
        self.taken()

    def drag(self, start, end, steps=12):
        self.move(*start)
        xtest.fake_input(self.xdisplay, X.ButtonPress, 1)
        self.last_press = (time.monotonic(), start[0], start[1])
        # The first motion counts as a drag from the press, not a move before it: it comes
        # once the press was taken and the button held DRAG_HOLD, as a hand holds it.
        self.taken(pause=DRAG_HOLD)
        for step in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * step // steps
            y = start[1] + (end[1] - start[1]) * step // steps
            xtest.fake_input(self.xdisplay, X.MotionNotify, x=x, y=y)
            # Qt compresses motions queued together into one; taken one by one, each step is
            # a move of the drag of its own.
            self.taken()
        xtest.fake_input(self.xdisplay, X.ButtonRelease, 1)
        # The drop's answer is the caller's to wait for.
        self.taken()

    def raise_window(self, window):
        """Puts window on top of the others, as a window manager does for the window the user
        clicks, and waits until it shows its own picture where others covered it."""
        try:
            geometry = window.get_geometry()
            box = (geometry.x, geometry.y, geometry.width, geometry.height)
            covered = self._covered(window, box)
        except (error.BadWindow, error.BadDrawable):
            box, covered = None, False
        before = self.grab(box) if covered else None
        window.configure(stack_mode=X.Above)
        self.taken(window, pause=0)
        if not covered:
            return
        # The server restacks at once, but where the window was covered the screen keeps what
        # lay on top until the program has drawn its picture there again, and nothing tells
        # when it has: the wait ends once that part of the screen has changed and holds still,
        # or after RAISE_REPAINT when the picture there stays the same (the window shows the
        # same as what covered it). What the window shows then is the caller's to wait for.
        self.changed_and_still(box, before, RAISE_REPAINT, RAISE_LOOK)

    def changed_and_still(self, box, before, timeout, look=None):
        """Waits until the picture in box (left, top, width, height) differs from before and is
        the same in two looks look seconds apart (SETTLE_INTERVAL by default); gives whether it
        did within timeout seconds."""
        look = SETTLE_INTERVAL if look is None else look
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            now = self.grab(box)
            if now != before and now == last:
                return True
            last = now
            # The pause between two looks of this wait on the screen; the second look also
            # proves the picture holds still, not caught half drawn.
            time.sleep(look)
        return False

    def _covered(self, window, box):
        """Whether a shown top-level window above window overlaps box (left, top, width,
        height), the window's place."""
        children = self.root.query_tree().children
        ids = [child.id for child in children]
        if window.id not in ids:
            return False
        left, top, width, height = box
        for child in children[ids.index(window.id) + 1:]:
            try:
                if child.get_attributes().map_state != X.IsViewable:
                    continue
                other = child.get_geometry()
            except (error.BadWindow, error.BadDrawable):
                continue
            if (other.x < left + width and left < other.x + other.width and
                    other.y < top + height and top < other.y + other.height):
                return True
        return False

    def focus(self, window):
        """Gives window the keyboard focus, as a window manager does for the active window."""
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        # The program takes the focus change from its event queue and shows nothing for it:
        # the keys that follow reach the focused window once it was taken, and FOCUS_HOLD
        # later, as the window's activation goes on after the change was taken.
        self.taken(window, pause=FOCUS_HOLD)

    def key(self, name, modifiers=(), pause=INPUT_PAUSE):
        """Presses and releases the key of keysym name with the modifier keys held; returns
        once the program with the keyboard focus has taken it, and pause more."""
        codes = [self.xdisplay.keysym_to_keycode(XK.string_to_keysym(m)) for m in modifiers]
        code = self.xdisplay.keysym_to_keycode(XK.string_to_keysym(name))
        for modifier in codes:
            xtest.fake_input(self.xdisplay, X.KeyPress, modifier)
        xtest.fake_input(self.xdisplay, X.KeyPress, code)
        xtest.fake_input(self.xdisplay, X.KeyRelease, code)
        for modifier in reversed(codes):
            xtest.fake_input(self.xdisplay, X.KeyRelease, modifier)
        # Keys come one after another as typed: a shortcut's modifiers are released before the
        # next key's press, and a key that opens or closes something (a shortcut, Return,
        # Escape) is a step of its own before the next input.
        self.taken(self.focus_window(), pause)

    def focus_window(self):
        """The top-level window holding the keyboard focus, or None (the focus follows the
        pointer)."""
        focus = self.xdisplay.get_input_focus().focus
        if isinstance(focus, int):
            return None
        # A window inside a top-level one: its top-level window, the root's child.
        try:
            while True:
                parent = focus.query_tree().parent
                if not parent or parent.id == self.root.id:
                    return focus
                focus = parent
        except (error.BadWindow, error.BadDrawable):
            return None

    def type_text(self, text):
        """Types text key by key into the focused field, at a typist's pace: the keys of one
        word reach the field in their order whatever the pause (the X server queues them), so
        the pause between them is short; the caller waits for what the text does."""
        for char in text:
            shifted = char == "_" or char.isupper()
            self.key(TYPED_KEYSYMS.get(char, char.lower()), ["Shift_L"] if shifted else [],
                     pause=0)


class Program:
    """ZekraApp, with a document or without, or another program of the project (such as the
    companion) with program_arguments after the document; its output is collected in
    "<name>.txt" in folders. It runs in folders, which is also the desktop's documents folder,
    where its file dialogs start until one of them chose another folder. Its templates
    are the library beside the program unless templates names another folder; its resource
    library is resources, else a fresh folder "<name>-Resource" in folders. With user_folders
    (a map of environment variables such as HOME and the XDG folders) it runs as an installed
    program does: without ZEKRA_RESOURCE_PATH, on the user's own library filled from the one
    beside the program. The steps of a script run in a with block on it: when one fails, the
    program is killed on the way out."""

    def __init__(self, program, folders, name, document=None, resources=None, templates=None,
                 user_folders=None, program_arguments=()):
        env = dict(os.environ)
        if templates is None:
            env.pop("ZEKRA_TEMPLATE_PATH", None)
        else:
            env["ZEKRA_TEMPLATE_PATH"] = templates
        if user_folders is not None:
            env.pop("ZEKRA_RESOURCE_PATH", None)
            env.update(user_folders)
            resources = None
        elif resources is None:
            resources = os.path.join(folders, name + "-Resource")
            os.mkdir(resources)
        self.resources = resources
        if resources is not None:
            env["ZEKRA_RESOURCE_PATH"] = resources
        env["QT_QPA_PLATFORM"] = "xcb"
        # The desktop names its documents folder in the user's folder settings (xdg-user-dirs).
        config = env.get("XDG_CONFIG_HOME") or os.path.join(env["HOME"], ".config")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "user-dirs.dirs"), "w") as user_dirs:
            user_dirs.write('XDG_DOCUMENTS_DIR="%s"\n' % folders)
        self.output_file = open(os.path.join(folders, name + ".txt"), "w+b")
        arguments = [program] + ([document] if document else []) + list(program_arguments)
        self.process = subprocess.Popen(arguments, env=env, cwd=folders,
                                        stdin=subprocess.DEVNULL, stdout=self.output_file,
                                        stderr=subprocess.STDOUT)
        self.text = b""
        # When the main window was first seen on the screen (time.monotonic(); see start), or
        # None.
        self.shown_at = None

    def __enter__(self):
        return self

    def __exit__(self, kind, value, trace):
        if kind is not None:
            self.end()
        return False

    def running(self):
        return self.process.poll() is None

    def end(self):
        """Kills the program if it still runs; gives its output."""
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
        """Waits for the program's end after what (so named in messages): with exit code 0 and
        the core shut down."""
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


def poll_intervals(longest):
    """The pauses between the looks of a wait: most answers to a step come within a fraction
    of a second, so the first looks come soon after each other, and then every longest
    seconds."""
    interval = FIRST_LOOK
    while True:
        yield interval
        interval = min(interval * 2, longest)


def wait_for(condition, timeout, app):
    """The first true value of condition(), asked soon and then every 0.2 s (poll_intervals);
    None when timeout seconds pass first or the program ends."""
    deadline = time.monotonic() + timeout
    intervals = poll_intervals(0.2)
    while time.monotonic() < deadline:
        if not app.running():
            return None
        value = condition()
        if value:
            return value
        # The pause between two looks of this condition wait, not a wait of its own.
        time.sleep(next(intervals))
    return None


def keeps_running(app, seconds):
    """Whether the program still runs after seconds: the watch for an end that must not come,
    where nothing on the screen shows that it is not coming. False as soon as the program
    ends."""
    wait_for(lambda: False, seconds, app)
    return app.running()


def steady(measure, app, timeout=STEP_TIMEOUT, unlike=None, same=None):
    """The value of measure() once it is true, differs from unlike (when given) and is the same
    in two looks at least SETTLE_INTERVAL apart (same(a, b) when given, else equal): what a
    drawing shows once it holds still. Until a look finds such a value, the looks come sooner
    (poll_intervals). None when timeout seconds pass first or the program ends."""
    deadline = time.monotonic() + timeout
    intervals = poll_intervals(SETTLE_INTERVAL)
    last = None
    last_at = None
    while time.monotonic() < deadline:
        if not app.running():
            return None
        value = measure()
        now = time.monotonic()
        wanted = value and (unlike is None or value != unlike)
        held = value == last if same is None else \
            (value is not None and last is not None and same(value, last))
        if wanted and held and now - last_at >= SETTLE_INTERVAL:
            return value
        last, last_at = value, now
        # The pause between two looks of this condition wait; once a look finds the wanted
        # value, the next comes SETTLE_INTERVAL later, which proves it holds still.
        time.sleep(SETTLE_INTERVAL if wanted else next(intervals))
    return None


def drawn(picture):
    """picture (bytes B, G, R, pad) when it shows something, None when it is empty or one
    colour throughout, as a window is before its first frame."""
    return picture if picture and picture != picture[:4] * (len(picture) // 4) else None


def wait_settled(screen, box, app, timeout=STEP_TIMEOUT):
    """Waits until the picture in box (left, top, width, height) of the screen is drawn and
    holds still (steady), and not one colour throughout. A window just mapped, a menu just
    opened or a page just changed takes its input once it shows its picture; this is the
    condition a script waits on for that. True once settled; False when timeout seconds pass
    first or the program ends."""
    return steady(lambda: drawn(screen.grab(box)), app, timeout) is not None


def window_drawn(screen, app, window, timeout=STEP_TIMEOUT, beneath=None):
    """Waits until window (window, x, y, width, height) of the program has its place and its
    picture: the same position, size and picture in two looks (steady), and not one colour
    throughout. This is the condition a script waits on before it gives input to a window that
    is already on the screen and changes (the main window after a step, a resized window).
    A window that a step opens waits with window_opened, which gives beneath. Gives the window
    as it is then; None when timeout seconds pass first or the program ends."""
    beneath_list = [] if beneath is None else \
        [beneath] if isinstance(beneath, bytes) else [b for b in beneath if b is not None]

    def look():
        now = [w for w in screen.windows(app.process.pid) if w[0].id == window[0].id]
        if not now:
            return None
        box = window_box(now[0])
        picture = drawn(screen.grab(box))
        if picture is None:
            return None
        # What lay beneath, for a window just opened: not yet its own picture.
        if any(pixels_nearly_equal(picture, screen.cut(under, box)) for under in beneath_list):
            return None
        return now[0], picture

    def same(a, b):
        # The same place and size, and the same picture but for a text cursor: a dialog with a
        # focused field blinks its cursor, and on a loaded machine the two looks can fall on
        # either side of a blink every time.
        return a[0] == b[0] and pixels_nearly_equal(a[1], b[1])

    found = steady(look, app, timeout, same=same)
    return found[0] if found else None


def window_opened(screen, app, window, beneath, timeout=STEP_TIMEOUT):
    """Waits until window (window, x, y, width, height), a menu or dialog that a step opened,
    is drawn. beneath is what the screen showed where the window came, as wait_opened gives it:
    the screen before the step (Screen.pixels, taken before the click or key that opened the
    window), or a list of such screens. A window just mapped has no background of its own:
    until its first frame it shows what lay under it, which holds as still as a drawn window
    does, and on a loaded machine longer than a steady look. So the window counts as drawn once
    its picture differs from each screen of beneath (in more pixels than a text cursor's blink)
    and then holds its place and its picture (window_drawn). A window that opens where the same
    window was just closed can only be told apart once the place showed something else in
    between: a script that closes a window and opens it again at once waits for window_gone in
    between. Gives the window as it is then; None when timeout seconds pass first or the
    program ends."""
    return window_drawn(screen, app, window, timeout, beneath)


def wait_opened(screen, app, find, timeout=STEP_TIMEOUT, before=None):
    """Waits until find() gives a list of windows of the program that a step opened; before is
    the screen before that step (Screen.pixels), or None for a window the program opens by
    itself (at its start, after a task). Gives that list and what lay beneath the windows for
    window_opened: before, and the screen of the last look at which the first of them was not
    yet shown. When the step also closed a window (the menu of the entry clicked), the new one
    shows either what lay beneath before the step or what the program drew there since. None
    when timeout seconds pass first or the program ends."""
    # The ids of the program's shown windows at a look -> (the look's number, the screen then).
    seen = {}
    looks = [0]

    def look():
        # The screen is taken before the windows are listed: a window not listed was not on it.
        picture = screen.pixels()
        shown = frozenset(w[0].id for w in screen.windows(app.process.pid))
        looks[0] += 1
        seen[shown] = (looks[0], picture)
        return find()
    found = wait_for(look, timeout, app)
    if not found:
        return None
    without = [value for shown, value in seen.items() if found[0][0].id not in shown]
    last = max(without, key=lambda value: value[0])[1] if without else None
    return found, [picture for picture in (before, last) if picture is not None]


def window_gone(screen, app, window, picture, timeout=STEP_TIMEOUT):
    """Waits until window (window, x, y, width, height), whose last picture was picture (bytes
    of Screen.grab of its box), is no longer shown and its place shows something else: what lay
    beneath it has drawn again. Until then the screen keeps the closed window's picture, and a
    window opened there at once over that same picture (the same menu again) could not be told
    from it. True once it is so; False when timeout seconds pass first or the program ends."""
    box = window_box(window)

    def gone():
        shown = [w for w in screen.windows(app.process.pid) if w[0].id == window[0].id]
        return not shown and not pixels_nearly_equal(screen.grab(box), picture)
    return bool(wait_for(gone, timeout, app))


def focused(screen, window):
    """Whether window (window, x, y, width, height) holds the keyboard focus of the display."""
    focus = screen.xdisplay.get_input_focus().focus
    return getattr(focus, "id", focus) == window[0].id


def pixels_nearly_equal(a, b, most=64):
    """Whether pictures a and b (bytes of Screen.grab of one box) differ in at most most
    pixels: what a blinking text cursor changes (a line of about 1 x 20 pixels), far less than
    anything a window draws while it settles."""
    if a is None or b is None or len(a) != len(b):
        return False
    if a == b:
        return True
    differing = 0
    # Block by block: blocks that are the same are passed over by the bytes' own comparison,
    # and only the pixels of a differing block are compared one by one.
    for start in range(0, len(a), COMPARED_BLOCK):
        block_a, block_b = a[start:start + COMPARED_BLOCK], b[start:start + COMPARED_BLOCK]
        if block_a == block_b:
            continue
        for x, y in zip(memoryview(block_a).cast("I"), memoryview(block_b).cast("I")):
            if x != y:
                differing += 1
                if differing > most:
                    return False
    return True


# Bytes of two pictures compared at once by pixels_nearly_equal (a whole number of pixels).
COMPARED_BLOCK = 4096


def startup_mask_over(app):
    """Waits until the main window's start-up mask is over: STARTUP_MASK after start saw the
    window."""
    if app.shown_at is not None:
        # The mask is a time the program counts from its window's showing and it shows
        # nothing, nor does it report its end: only the time since the window showed proves
        # a press or a wheel turn now reaches the program rather than being dropped.
        time.sleep(max(0.0, app.shown_at + STARTUP_MASK - time.monotonic()))


def main_takes_mouse(screen, app, main, timeout=TIMEOUT):
    """Waits until the main window (window, x, y, width, height) takes the mouse: its start-up
    mask is over (startup_mask_over) and it holds its place and its picture (window_drawn).
    Gives the main window as it is then; fails when it does not settle."""
    startup_mask_over(app)
    ready = window_drawn(screen, app, main, timeout)
    if ready is None:
        fail("the main window did not settle on the screen", app.end())
    return ready


def picture_changed(screen, box, before, app, timeout=STEP_TIMEOUT):
    """Waits until the picture in box (left, top, width, height) differs from before (bytes of
    Screen.grab of the same box) and then holds still (steady): the answer to a step that
    changes it is drawn. Gives that picture; None when timeout seconds pass first or the program
    ends."""
    return steady(lambda: screen.grab(box), app, timeout, unlike=before)


def choose_tool(screen, app, main, centre, timeout=STEP_TIMEOUT):
    """Clicks the tools column's button at centre in the main window (window, x, y, width,
    height) and waits until the status bar's message names the tool (its picture changes and
    holds still): the page view's tool is then the button's. True once it does; False when
    timeout seconds pass first or the program ends."""
    bar = (main[1], main[2] + main[4] - STATUS_BAR_HEIGHT, main[3], STATUS_BAR_HEIGHT)
    before = screen.grab(bar)
    screen.click(*centre)
    return picture_changed(screen, bar, before, app, timeout) is not None


def title_names(screen, app, window, name, timeout=STEP_TIMEOUT):
    """Waits until the title of window (window, x, y, width, height) names the document name
    ("<name> - ..."): the program names a document there once its save has written the file and
    before it takes the user's next key. True once it does; False when timeout seconds pass
    first or the program ends."""
    return bool(wait_for(lambda: screen.title(window[0]).startswith(name + " - "), timeout,
                         app))


def file_state(path):
    """What tells one write of the file at path from another (a save replaces the file), or
    None when there is no file."""
    try:
        info = os.stat(path)
    except OSError:
        return None
    return info.st_ino, info.st_mtime_ns, info.st_size


def file_replaced(path, before, app, timeout=STEP_TIMEOUT):
    """Waits until the file at path is another write than before (file_state of it, None when
    there was none): a save writes a new file and renames it over the old one. True once it
    is; False when timeout seconds pass first or the program ends."""
    def replaced():
        now = file_state(path)
        return now is not None and now != before
    return bool(wait_for(replaced, timeout, app))


def main_window(screen, app):
    """The main window: the program's window that is transient for no other and is not the
    welcome dialog, as (window, x, y, width, height)."""
    for window in screen.windows(app.process.pid):
        if not is_welcome(screen, window) and window[0].get_wm_transient_for() is None:
            return window
    return None


def is_welcome(screen, window):
    """Whether window (window, x, y, width, height) is the welcome dialog."""
    return screen.title(window[0]) == WELCOME_TITLE


def welcome_windows(screen, app):
    """The program's shown welcome dialog, as a list of (window, x, y, width, height)."""
    return [w for w in screen.windows(app.process.pid) if is_welcome(screen, w)]


def other_windows(screen, app, main):
    """The program's shown windows other than the main window: its dialogs and menus."""
    return [w for w in screen.windows(app.process.pid) if w[0].id != main[0].id]


def dialogs(screen, app):
    """The program's shown dialogs: its windows that are transient for another and take the
    close request."""
    found = []
    for window in screen.windows(app.process.pid):
        try:
            if window[0].get_wm_transient_for() is None:
                continue
        except (error.BadWindow, error.BadDrawable):
            continue
        if screen.accepts_close(window[0]):
            found.append(window)
    return found


def start(program, folders, name, screen, document=None, **options):
    """Starts the program (see Program, which takes the options) and waits for its main
    window; gives the program and the main window."""
    app = Program(program, folders, name, document, **options)
    main = wait_for(lambda: main_window(screen, app), TIMEOUT, app)
    app.shown_at = time.monotonic()
    if main is None:
        if app.running():
            fail("no main window appeared within %d s" % TIMEOUT, app.end())
        output = app.end()
        fail("the program ended with code %d before it showed a window"
             % app.process.returncode, output)
    return app, main


def wait_for_welcome(screen, app):
    """Waits for the program's welcome dialog and for it to take mouse input (it is drawn and
    holds still), and for the main window behind it to take the mouse once the dialog goes (its
    start-up mask is over); returns its (window, x, y, width, height)."""
    opened = wait_opened(screen, app, lambda: welcome_windows(screen, app), TIMEOUT)
    if not opened:
        fail("the welcome dialog did not show", app.end())
    welcome, beneath = opened
    startup_mask_over(app)
    # Its first picture is part of the program's start. The program makes the dialog after the
    # main window's first frame, so a script sees the screen without it first; when it did not,
    # the dialog's picture is only known to be steady and not one colour.
    drawn = window_opened(screen, app, welcome[0], beneath, TIMEOUT)
    if drawn is None:
        fail("the welcome dialog did not settle on the screen", app.end())
    return drawn


def red_box(screen, top=0):
    """Bounding box (left, top, right, bottom) of the pure red pixels on the screen from row top
    down, or None."""
    data = screen.pixels()
    row_bytes = screen.width * 4
    box = None
    # Row by row, the first and the last pure red pixel of the row (B, G, R at a pixel's start;
    # the pad byte is any), found by the bytes' own search rather than pixel by pixel.
    for y in range(top, screen.height):
        start = y * row_bytes
        end = start + row_bytes
        first = data.find(RED_PIXEL, start, end)
        while first != -1 and first % 4:
            first = data.find(RED_PIXEL, first + 1, end)
        if first == -1:
            continue
        last = data.rfind(RED_PIXEL, start, end)
        while last % 4:
            last = data.rfind(RED_PIXEL, start, last + len(RED_PIXEL) - 1)
        left, right = (first - start) // 4, (last - start) // 4
        box = (left, y, right, y) if box is None else \
            (min(box[0], left), box[1], max(box[2], right), y)
    return box


def white_share(screen, main):
    """Share of pure white pixels in a 200 x 200 box in the middle of the main window."""
    data = screen.pixels()
    cx, cy = main[1] + main[3] // 2, main[2] + main[4] // 2
    white = total = 0
    for y in range(cy - 100, cy + 100, 4):
        for x in range(cx - 100, cx + 100, 4):
            total += 1
            if screen.pixel(data, x, y) == (255, 255, 255):
                white += 1
    return white / total


def keys_to(screen, window, name, modifiers=()):
    screen.focus(window)
    screen.key(name, modifiers)


def save_screenshot(screen, output_folder, name, box=None):
    """Saves the screen, or the part of it in box (left, top, width, height), as name in
    output_folder; gives its path."""
    path = os.path.join(output_folder, name)
    screen.save_png(path, box)
    print("screenshot: " + path)
    return path


def new_page_from_welcome(screen, app, main, welcome):
    """From the shown welcome dialog (window, x, y, width, height): a click on its
    new-document tile closes it and opens the new-document dialog, and Enter accepts that:
    no dialog is left and the new page shows in the main window (a white area in its middle,
    which was not there before)."""
    x, y = welcome[1], welcome[2]
    beneath = screen.pixels()
    screen.click(x + NEW_TILE[0], y + NEW_TILE[1])
    opened = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                               if not is_welcome(screen, w)],
                         STEP_TIMEOUT, beneath)
    if not opened:
        fail("the new-document tile opened no new-document dialog", app.end())
    dialog, beneath = opened
    if not wait_for(lambda: not welcome_windows(screen, app), STEP_TIMEOUT, app):
        fail("the welcome dialog stayed open over the new-document dialog", app.end())
    before = white_share(screen, main)

    if window_opened(screen, app, dialog[0], beneath) is None:
        fail("the new-document dialog did not settle on the screen", app.end())
    keys_to(screen, dialog[0][0], "Return")
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("Enter did not accept the new-document dialog", app.end())
    if not wait_for(lambda: white_share(screen, main) >= PAGE_SHARE, STEP_TIMEOUT, app):
        fail("the new page did not show (white share %.2f before, %.2f now)"
             % (before, white_share(screen, main)), app.end())


# The empty window's hint in the page area: its three buttons ("新建文档", "打开文档",
# "从模板新建") side by side, each HINT_BUTTON_SIZE in the light grey HINT_BUTTON (a darker grey
# under the pointer), HINT_BUTTON_GAP apart.
HINT_BUTTON = (0xf4, 0xf4, 0xf4)
HINT_BUTTON_SIZE = (132, 52)
HINT_BUTTON_GAP = 12


def hint_buttons(screen, app, main, timeout=STEP_TIMEOUT):
    """Waits until the main window (window, x, y, width, height) shows the hint of the empty
    window, its row of buttons drawn and holding still, with the pointer off them; gives the
    centres of its New, Open and welcome buttons, or None when it does not show."""
    screen.move(screen.width - 1, screen.height - 1)
    # The page area lies in the middle of the window, below the title bar and property strip.
    cx, cy = main[1] + main[3] // 2, main[2] + main[4] // 2
    area = (cx - 450, cy - 300, cx + 450, cy + 300)
    width = 3 * HINT_BUTTON_SIZE[0] + 2 * HINT_BUTTON_GAP

    def row():
        box = colour_box(screen, None, area, HINT_BUTTON, 0)
        if box is None:
            return None
        left, top, right, bottom = box
        if abs(right - left + 1 - width) > 2 or abs(bottom - top + 1 - HINT_BUTTON_SIZE[1]) > 2:
            return None
        return box

    box = steady(row, app, timeout)
    if box is None:
        return None
    left, top, _right, bottom = box
    step = HINT_BUTTON_SIZE[0] + HINT_BUTTON_GAP
    return [(left + HINT_BUTTON_SIZE[0] // 2 + i * step, (top + bottom) // 2) for i in range(3)]


def find_saved(folders, name):
    """The path of "<name>.zis" somewhere under folders, or None."""
    for root, _dirs, files in os.walk(folders):
        if name + ".zis" in files:
            return os.path.join(root, name + ".zis")
    return None


def save_through_dialog(screen, app, main, folders, name, modifiers, shortcut,
                        timeout=STEP_TIMEOUT):
    """Presses S with modifiers (the shortcut, so named in messages) on the main window, types
    name into the save file dialog and presses Enter; gives the saved file, waited for up to
    timeout seconds (a large document takes longer to write than a step's answer)."""
    beneath = screen.pixels()
    keys_to(screen, main[0], "s", modifiers)
    opened = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                         beneath)
    if not opened:
        fail(shortcut + " opened no save file dialog", app.end())
    save, beneath = opened
    # The file dialog lists its folder before its name field takes keys.
    if window_opened(screen, app, save[0], beneath) is None:
        fail("the save file dialog did not settle on the screen", app.end())
    screen.focus(save[0][0])
    screen.type_text(name)
    screen.key("Return")
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("Enter did not close the save file dialog", app.end())
    saved = wait_for(lambda: find_saved(folders, name), timeout, app)
    if not saved:
        fail("no \"%s.zis\" was saved" % name, app.end())
    return saved


def offscreen_environment():
    """The environment for the helper programs, which show no window."""
    return dict(os.environ, QT_QPA_PLATFORM="offscreen")


def make_document(make_program, folders):
    """Writes the starting document, three rectangles (red, green and blue), with the helper
    make_program (zekra_make_document) into folders; gives its path."""
    document = os.path.join(folders, "three rectangles.zis")
    made = subprocess.run([make_program, document], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, env=offscreen_environment())
    if made.returncode != 0 or not os.path.isfile(document):
        fail("the starting document could not be made", made.stdout)
    return document


@contextlib.contextmanager
def screen_session(output_folder):
    """Makes output_folder and, for the block, a temporary folder and the screen; gives
    (folders, screen) and closes the screen at the block's end."""
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        screen = Screen()
        yield folders, screen
        screen.close()


@contextlib.contextmanager
def document_session(make_program, output_folder):
    """Makes output_folder and, for the block, a temporary folder with the starting document
    (make_document) and the screen; gives (folders, document, screen) and closes the screen at
    the block's end."""
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        document = make_document(make_program, folders)
        screen = Screen()
        yield folders, document, screen
        screen.close()


def read_document(read_program, document, program):
    """Opens document with the helper read_program (zekra_read_document) on the library
    beside program; gives the lines it prints (its stages and symbols) and its output."""
    library = os.path.join(os.path.dirname(os.path.abspath(program)), "Template")
    read = subprocess.run([read_program, document, library], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, env=offscreen_environment())
    if read.returncode != 0:
        fail("the saved document did not open again", read.stdout)
    return read.stdout.decode("utf-8", "replace").splitlines(), read.stdout


def new_document_by_keys(screen, app, main):
    """Ctrl+N, then Enter in the new-document dialog: the new document replaces the open one
    (whose red rectangle leaves the screen)."""
    beneath = screen.pixels()
    keys_to(screen, main[0], "n", ["Control_L"])
    opened = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                         beneath)
    if not opened:
        fail("Ctrl+N opened no new-document dialog", app.end())
    dialog, beneath = opened
    if window_opened(screen, app, dialog[0], beneath) is None:
        fail("the new-document dialog did not settle on the screen", app.end())
    keys_to(screen, dialog[0][0], "Return")
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("Enter did not accept the new-document dialog", app.end())
    if not wait_for(lambda: not red_box(screen), STEP_TIMEOUT, app):
        fail("the new document did not replace the open one", app.end())
    # The tools column and the page follow the new document.
    if window_drawn(screen, app, main) is None:
        fail("the main window did not settle with the new document", app.end())


def decoration_boxes(screen, main):
    """The 85-pixel boxes of the property strip's decoration row, left to right, as (left,
    top, right, bottom): a grey border column and, 84 pixels to its right, another one (partly
    covered by the box's "参数" strip and delete corner)."""
    data = screen.pixels()
    border = colour_pattern(BOX_BORDER)
    columns = {}
    for y in range(main[2] + STRIP_TOP, main[2] + STRIP_BOTTOM):
        for x in row_matches(screen, data, y, main[1], main[1] + main[3], border):
            columns.setdefault(x, []).append(y)
    boxes = []
    for x, rows in sorted(columns.items()):
        right = columns.get(x + BOX_SIZE - 1, [])
        if len(rows) >= BOX_SIZE - 2 and len(right) >= BOX_SIZE // 3:
            boxes.append((x, rows[0], x + BOX_SIZE - 1, rows[-1]))
    return boxes


def shipped_resources_copy(program, folders, name):
    """A copy of the resource folder beside the program (its packages: the starter package, the
    frames), so nothing the program writes reaches the build tree; gives its path."""
    shipped = os.path.join(os.path.dirname(os.path.abspath(program)), "Resource")
    if not os.path.isdir(os.path.join(shipped, "Packages")):
        fail("no resource folder with packages beside the program: " + shipped)
    resources = os.path.join(folders, name + "-Resource")
    shutil.copytree(shipped, resources)
    return resources


def window_box(window):
    """The box (left, top, width, height) of window (window, x, y, width, height)."""
    return (window[1], window[2], window[3], window[4])


# The background of the hovered entry of an open menu.
MENU_HOVER = (0xcc, 0xcc, 0xcc)


def click_menu_entry(screen, app, menu, x, y, timeout=STEP_TIMEOUT):
    """Clicks the enabled entry at (x, y) of the open menu (window, x, y, width, height) once
    the menu shows it hovered; gives the screen just before the click (Screen.pixels), what lay
    beneath a window the entry opens (window_opened), or None when the menu never shows the
    entry hovered. A popup menu drops the pointer's motions and clicks that reach it before it
    has taken the pointer, which no pixel of the open menu shows; the hovered entry does show
    that it tracks the pointer. Each look moves the pointer by one pixel, so a motion lost
    before that is sent again."""
    left, top, width, height = window_box(menu)
    band = (left + 2, y - 2, left + width - 2, y + 3)
    nudge = [0]

    def hovered():
        nudge[0] ^= 1
        screen.move(x + nudge[0], y)
        return colour_count(screen, band, MENU_HOVER) > (width - 4) * 5 // 2
    if not wait_for(hovered, timeout, app):
        return None
    beneath = screen.pixels()
    screen.click(x, y)
    return beneath


def write_link_settings():
    """The program's settings file in this test's own config folder: the link listens on a
    free port, on 127.0.0.1 (ZEKRA_LINK_ADDRESS, for the programs started after this)."""
    config = os.environ.get("XDG_CONFIG_HOME") or os.path.join(os.environ["HOME"], ".config")
    folder = os.path.join(config, "Zekra")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Kestrow.conf"), "w", encoding="utf-8") as settings:
        settings.write("[link]\nport=0\n")
    os.environ["ZEKRA_LINK_ADDRESS"] = "127.0.0.1"


def colour_centre(screen, box, colour):
    """The centre of the pixels of colour inside box (left, top, width, height) of the screen,
    and their number; (None, 0) when there are none."""
    xs = ys = count = 0
    for y, found in box_matches(screen, box, colour_pattern(colour)):
        xs += sum(found)
        ys += y * len(found)
        count += len(found)
    if not count:
        return None, 0
    return (xs // count, ys // count), count


def pictures_alike(a, b, tolerance=8):
    """Whether pictures a and b (bytes of Screen.grab of boxes of one size) show the same: every
    channel within tolerance. Two renderings of the same text can differ by a level or two in
    a few smoothed pixels of its glyphs, so equal bytes are too strict a test of "the same"."""
    return (a is not None and b is not None and len(a) == len(b) and
            all(abs(x - y) <= tolerance for x, y in zip(a, b)))


def near_box(a, b, tolerance):
    """Whether the numbers of a and b (boxes, points or sizes as tuples) pair up within
    tolerance; false when either is None."""
    return a is not None and b is not None and all(abs(x - y) <= tolerance for x, y in zip(a, b))


def dark_pixels(screen, box):
    """The number of black pixels inside box (left, top, width, height) on the screen, every
    second one of every second row."""
    left, top = box[0], box[1]
    return sum(1 for y, xs in box_matches(screen, box, colour_pattern((0, 0, 0)))
               if (y - top) % 2 == 0 for x in xs if (x - left) % 2 == 0)


def open_link_dialog(screen, app, main):
    """File, "手机互联": gives the link dialog as (window, x, y, width, height)."""
    screen.focus(main[0])
    title = (main[1] + FILE_TITLE[0], main[2] + FILE_TITLE[1])
    beneath = screen.pixels()
    screen.click(*title)
    opened = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                         beneath)
    if not opened:
        fail("a click on the File title opened no menu", app.end())
    if window_opened(screen, app, opened[0][0], opened[1]) is None:
        fail("the File menu did not settle on the screen", app.end())
    beneath = screen.pixels()
    screen.click(int(title[0] + LINK_ENTRY[0]), int(title[1] + LINK_ENTRY[1]))
    opened = wait_opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                               if (w[3], w[4]) == LINK_DIALOG_SIZE],
                         STEP_TIMEOUT, beneath)
    if not opened:
        fail("\"手机互联\" opened no link dialog", app.end())
    found, beneath = opened
    # The dialog is drawn once its switch shows, too.
    if not wait_for(lambda: link_switch(screen, window_box(found[0])), STEP_TIMEOUT, app):
        fail("the link dialog shows no switch", app.end())
    drawn = window_opened(screen, app, found[0], beneath)
    if drawn is None:
        fail("the link dialog did not settle on the screen", app.end())
    return drawn


def link_switch(screen, box):
    """The centre of the link dialog's switch inside box (left, top, width, height) and the
    colour it shows (SWITCH_OFF or SWITCH_ON); None when neither shows a whole track."""
    for colour in (SWITCH_OFF, SWITCH_ON):
        centre, count = colour_centre(screen, box, colour)
        if count >= SWITCH_PIXELS:
            return centre, colour
    return None


def show_link_code(screen, app, dialog):
    """A click on the switch of the link dialog (window, x, y, width, height), which is off,
    turns it on, and the dialog shows the QR code; gives the switch's centre."""
    box = window_box(dialog)
    shown = link_switch(screen, box)
    if shown is None or shown[1] != SWITCH_OFF:
        fail("the link dialog shows no switch that is off", app.end())
    switch = shown[0]
    screen.click(*switch)
    if not wait_for(lambda: colour_centre(screen, box, SWITCH_ON)[1] > 100, STEP_TIMEOUT, app):
        fail("a click on the switch did not turn it on", app.end())
    if not wait_for(lambda: dark_pixels(screen, box) > 2000, STEP_TIMEOUT, app):
        fail("the dialog shows no QR code with the link on", app.end())
    if not wait_settled(screen, box, app):
        fail("the link dialog did not settle with its QR code", app.end())
    return switch


def send_button(screen, dialog, colour):
    """The centre of "发送到手机" in colour (within 3 of each component), or None when the
    dialog does not show it so."""
    xs = ys = count = 0
    for y, found in box_matches(screen, window_box(dialog), colour_pattern(colour, 3)):
        xs += sum(found)
        ys += y * len(found)
        count += len(found)
    return (xs // count, ys // count) if count >= SEND_BUTTON_PIXELS else None
