#!/usr/bin/env python3
"""A logged-in ZekraApp keeps its login while the store's database goes away and comes back:

1. a store server on a PostgreSQL cluster of the script's own, with the demo catalogue and an
   activated account; ZekraApp opens the store ("帮助" -> "素材中心") and logs in through the
   login dialog with "自动登录" ticked;
2. the cluster stops (pg_ctl stop -m fast): a store page asked for meanwhile shows the failure
   message "服务器连接失败" (seven characters) with "重试" in place of its content, and the
   account still shows as logged in;
3. the cluster starts again: "重试" shows the page's content, its requests carry the session,
   the left bar still shows the account, and the program made no new login;
4. ZekraApp started again logs in by itself with the remembered login.

Usage: zekraapp_store_database_restart_path.py PROGRAM SERVER POSTGRES_SCRIPT OUTPUT_FOLDER
PROGRAM is the built ZekraApp, SERVER the store server, POSTGRES_SCRIPT the tests' script that
makes and removes a PostgreSQL cluster (tests/support/store-postgres.sh). Runs on the X display
named by DISPLAY; every wait is bounded.
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, TIMEOUT, arguments, colour_box, colour_count, fail, other_windows,
    picture_changed, pictures_alike, save_screenshot, start, wait_for, wait_opened, wait_settled,
    window_opened)
from zekraapp_local_store_path import (  # noqa: E402
    coloured_share, open_store, register_and_activate)

# The left bar of the store's page, and its top: the user's button, which shows the account's
# name while logged in ("尚未登录" otherwise), and "退出登录" under it; relative to the store's
# area below the title bar.
LEFT_BAR = (0, 0, 96, 720)
USER_PART = (0, 0, 96, 78)
# The centre of the user's button, and of the tab "畅销新品" (the second tab) while logged in,
# relative to the store's area.
USER_BUTTON = (48, 45)
SECOND_TAB = (48, 220)
# The centre of the login dialog's "自动登录" check box, relative to the dialog, and the red of
# a ticked box.
AUTO_LOGIN = (299, 233)
CHECK_RED = (0xA7, 0x00, 0x00)
# Where the screenshots go (OUTPUT_FOLDER).
OUTPUT = ""
# "重试", the store's blue button.
BLUE_BUTTON = (0x2D, 0x74, 0xC4)
# The failure message stands above "重试"; its glyphs are dark grey on the light page.
MESSAGE_ROWS = 40
MESSAGE_HALF_WIDTH = 200


def postgres_bin():
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/pg_ctl"))
    if not found:
        fail("PostgreSQL's pg_ctl is not installed")
    return os.path.dirname(found[-1])


def pg_ctl(cluster, action):
    """pg_ctl on the cluster as its owner (the package's postgres user when run as root)."""
    command = [os.path.join(postgres_bin(), "pg_ctl"), "-D", os.path.join(cluster, "data"),
               "-w", "-t", "60"]
    if action == "stop":
        command += ["-m", "fast", "stop"]
    else:
        command += ["-l", os.path.join(cluster, "server.log"), "-o",
                    "-c listen_addresses='' -c unix_socket_directories='%s'" % cluster, "start"]
    if os.geteuid() == 0:
        command = ["runuser", "-u", "postgres", "--"] + command
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            timeout=90)
    if result.returncode != 0:
        fail("pg_ctl %s failed" % action, result.stdout)


class Server:
    """The store server on the cluster, with the demo catalogue; running() for wait_for."""

    def __init__(self, program, folders, cluster):
        self.log = os.path.join(folders, "requests.log")
        self.mail = os.path.join(folders, "mail")
        self.output = open(os.path.join(folders, "server.txt"), "w+b")
        self.process = subprocess.Popen(
            [program, "--data", os.path.join(folders, "data"), "--port", "0",
             "--database", "postgresql://zekra@/postgres?host=" + cluster,
             "--mail-dir", self.mail, "--request-log", self.log, "--kdf-iterations", "1000",
             "--seed"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.output)
        first = self.process.stdout.readline().decode("utf-8", "replace").strip()
        found = re.fullmatch(r"listening on (127\.0\.0\.1:\d+)", first)
        if not found:
            fail("the store server did not start: %r" % first, self.end())
        self.url = "http://" + found.group(1)

    def running(self):
        return self.process.poll() is None

    def end(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.output.seek(0)
        return self.output.read()

    def requests(self):
        """The request log's lines, oldest first."""
        try:
            with open(self.log, encoding="utf-8") as lines:
                return [json.loads(line) for line in lines if line.strip()]
        except (OSError, ValueError):
            return []


def healthy(url):
    try:
        with urllib.request.urlopen(url + "/healthz", timeout=5) as reply:
            return reply.status == 200
    except OSError:
        return False


def logins(server):
    return [line for line in server.requests()
            if line.get("path") == "/api/v1/user/login" and line.get("method") == "PUT"]


def area_of(area, box):
    return (area[0] + box[0], area[1] + box[1], box[2], box[3])


def log_in(screen, app, main, area, server):
    """Opens the login dialog from the user's button, types the account, ticks "自动登录" and
    logs in; waits for the server's answer and for the left bar to show the account."""
    bar = area_of(area, USER_PART)
    logged_out = screen.grab(bar)
    beneath = screen.pixels()
    screen.click(area[0] + USER_BUTTON[0], area[1] + USER_BUTTON[1])
    dialog = wait_opened(screen, app, lambda: other_windows(screen, app, main), STEP_TIMEOUT,
                         beneath)
    if not dialog:
        fail("the user's button opened no login dialog", app.end())
    dialog = window_opened(screen, app, dialog[0][0], dialog[1])
    if dialog is None:
        fail("the login dialog was not drawn", app.end())
    # The user field has the focus; Tab goes to the password.
    screen.type_text("demo")
    screen.key("at", ["Shift_L"])
    screen.type_text("example.org")
    screen.key("Tab")
    screen.type_text("secret1")
    # "自动登录" is ticked for a user without a remembered login; a click ticks it otherwise.
    tick = (dialog[1] + AUTO_LOGIN[0], dialog[2] + AUTO_LOGIN[1])
    if not ticked(screen, tick):
        screen.click(*tick)
        if not wait_for(lambda: ticked(screen, tick), STEP_TIMEOUT, app):
            fail("\"自动登录\" could not be ticked", app.end())
    before = len(logins(server))
    screen.key("Return")
    answered = wait_for(lambda: len(logins(server)) > before and logins(server)[-1],
                        STEP_TIMEOUT, app)
    if not answered or answered.get("statusCode") != "s000002":
        fail("the login through the dialog was not answered as a success: %r" % (answered,),
             app.end())
    # The pointer leaves the user's button, which it would show highlighted.
    screen.move(area[0] + area[2] // 2, area[1] + area[3] - 10)
    shown = picture_changed(screen, bar, logged_out, app)
    if shown is None:
        fail("the left bar did not change after the login", app.end())
    wait_settled(screen, bar, app)
    return screen.grab(bar)


def ticked(screen, centre):
    """Whether the check box at centre shows its tick (filled with the store's red)."""
    box = (centre[0] - 10, centre[1] - 10, centre[0] + 10, centre[1] + 10)
    return colour_count(screen, box, CHECK_RED) > 50


def failure_shown(screen, area):
    """The box (left, top, right, bottom) of "重试" on the screen and the width and height of
    the dark message above it, once the page beside the left bar shows them; None otherwise."""
    page = (area[0] + LEFT_BAR[2], area[1], area[0] + area[2], area[1] + area[3])
    button = colour_box(screen, None, page, BLUE_BUTTON, tolerance=6)
    if button is None:
        return None
    left, top, right, bottom = button
    if right - left < 30 or bottom - top < 20:
        return None
    centre = (left + right) // 2
    rows = (centre - MESSAGE_HALF_WIDTH, top - MESSAGE_ROWS, 2 * MESSAGE_HALF_WIDTH, MESSAGE_ROWS)
    message = screen.grab(rows)
    width = rows[2]
    xs, ys = [], []
    for y in range(MESSAGE_ROWS):
        for x in range(width):
            b, g, r = message[(y * width + x) * 4:(y * width + x) * 4 + 3]
            if max(r, g, b) < 140:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return button, max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def main():
    global OUTPUT
    program, server_program, postgres_script, OUTPUT = arguments(
        ["PROGRAM", "SERVER", "POSTGRES_SCRIPT", "OUTPUT_FOLDER"])
    os.makedirs(OUTPUT, exist_ok=True)
    cluster = tempfile.mkdtemp(prefix="zekra-store-pg-", dir="/tmp")
    os.rmdir(cluster)
    made = subprocess.run(["bash", postgres_script, "start", cluster], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=180)
    if made.returncode != 0:
        fail("no PostgreSQL cluster", made.stdout)
    try:
        with tempfile.TemporaryDirectory() as folders:
            run(program, server_program, cluster, folders)
    finally:
        subprocess.run(["bash", postgres_script, "stop", cluster], timeout=180)
    print("PASS: the login held through the database's restart and the program's")


def run(program, server_program, cluster, folders):
    server = Server(server_program, folders, cluster)
    try:
        register_and_activate(server.url, server.mail, server)
        os.environ["ZEKRA_STORE_URL"] = server.url
        screen = Screen()

        # 1: the store opens and the account logs in through the dialog.
        app, main = start(program, folders, "first", screen)
        with app:
            main, area = open_store(screen, app, main)
            if not wait_for(lambda: coloured_share(screen, area) > 0.15, TIMEOUT, app):
                fail("the store's home showed no pictures", app.end())
            wait_settled(screen, area, app)
            logged_in = log_in(screen, app, main, area, server)
            save_screenshot(screen, OUTPUT, "zekraapp_store_logged_in", area)
            logins_before = len(logins(server))

            # 2: the database stops; a page asked for meanwhile says the connection failed.
            pg_ctl(cluster, "stop")
            if not wait_for(lambda: not healthy(server.url), STEP_TIMEOUT, app):
                fail("/healthz still answers with the database stopped", app.end())
            page = screen.grab(area)
            screen.click(area[0] + SECOND_TAB[0], area[1] + SECOND_TAB[1])
            failure = wait_for(lambda: failure_shown(screen, area), TIMEOUT, app)
            if failure is None:
                fail("no failure with \"重试\" on the page asked for during the outage",
                     app.end())
            wait_settled(screen, area, app)
            save_screenshot(screen, OUTPUT, "zekraapp_store_outage", area)
            button, text_width, text_height = failure_shown(screen, area)
            # Seven square glyphs: "服务器连接失败", not the longer texts of an expired login
            # ("登录已过期，请重新登录") or of a refused request.
            if not 6 * text_height <= text_width <= 8.5 * text_height:
                fail("the failure message is %d x %d pixels, not seven characters"
                     % (text_width, text_height), app.end())
            statuses = [line.get("httpStatus") for line in server.requests()[-5:]]
            if 503 not in statuses:
                fail("the page's request during the outage was not answered 503: %r"
                     % statuses, app.end())
            if not pictures_alike(screen.grab(area_of(area, USER_PART)), logged_in):
                fail("the left bar no longer shows the account during the outage", app.end())

            # 3: the database is back; "重试" shows the content with the session.
            pg_ctl(cluster, "start")
            if not wait_for(lambda: healthy(server.url), STEP_TIMEOUT, app):
                fail("/healthz did not answer after the database came back", app.end())
            seen = len(server.requests())
            left, top, right, bottom = button
            screen.click((left + right) // 2, (top + bottom) // 2)
            if not wait_for(lambda: failure_shown(screen, area) is None
                            and coloured_share(screen, area) > 0.01, TIMEOUT, app):
                save_screenshot(screen, OUTPUT, "zekraapp_store_retry_failed", area)
                fail("\"重试\" did not show the page's content", app.end())
            wait_settled(screen, area, app)
            after = server.requests()[seen:]
            if not after or any(line.get("httpStatus") != 200 for line in after):
                fail("requests after the return were not answered: %r" % after, app.end())
            if not any(line.get("cookies") for line in after):
                fail("the requests after the return carried no session", app.end())
            if len(logins(server)) != logins_before:
                fail("the program logged in again after the outage", app.end())
            if not pictures_alike(screen.grab(area_of(area, USER_PART)), logged_in):
                fail("the left bar no longer shows the account after the outage", app.end())
            save_screenshot(screen, OUTPUT, "zekraapp_store_after_outage", area)
        app.end()

        # 4: started again, the program logs in with the remembered login.
        before = len(logins(server))
        app, main = start(program, folders, "second", screen)
        with app:
            remembered = wait_for(lambda: len(logins(server)) > before and logins(server)[-1],
                                  TIMEOUT, app)
            if not remembered or remembered.get("statusCode") != "s000002":
                fail("the restarted program did not log in by itself: %r" % (remembered,),
                     app.end())
        app.end()
        screen.close()
    finally:
        output = server.end()
        if server.process.returncode != 0:
            fail("the store server ended with code %s" % server.process.returncode, output)



if __name__ == "__main__":
    main()
