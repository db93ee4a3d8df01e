#!/usr/bin/env python3
"""An upload's way through review with two accounts, the reviewer and the author each in their
own ZekraApp runs (each account with its own folders) against one store server:

1. the author's package, published as the program's publisher sends it, waits for review;
   the reviewer logs in through the login dialog, opens "帮助" -> "审核素材包", clicks
   "不通过" on its row, types a reason and "确定驳回";
2. the author logs in, opens "个人中心" -> "我的上传" and sees the red "未通过" with the
   reason; a second publication of the same package replaces the upload ("刷新" shows the
   orange "待审核" and no reason);
3. the reviewer, logged in by the remembered login, clicks "通过", then "上架" in "已通过"
   (the package joins the catalogue);
4. the author sees the green "已上架" in "我的上传";
5. the reviewer clicks "下架" (the package leaves the catalogue), then "删除": the question
   comes first and nothing is deleted before its "删除" is clicked.

Every decision is checked on the server (the request's answer, the author's list of uploads,
the catalogue's search); the window's rows and buttons are found by their colours.

Usage: zekraapp_review_loop_path.py PROGRAM SERVER OUTPUT_FOLDER
PROGRAM is the built ZekraApp, SERVER the store server. Runs on the X display named by DISPLAY;
every wait is bounded.
"""
import glob
import hashlib
import io
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import urllib.error
import urllib.parse
import urllib.request
import uuid
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, TIMEOUT, Screen, arguments, colour_box, colour_count, drawn_over, fail,
    file_replaced, file_state, keys_to, main_takes_mouse, main_window, other_windows,
    picture_changed, save_screenshot, start, wait_for, wait_for_welcome, wait_settled,
    window_drawn, write_png)
from zekraapp_local_store_path import digest, request  # noqa: E402

# The title "帮助" of the main window's menu bar, and the entries of its menu below it: one
# entry's height, and the first entry's centre. Logged in, the menu reads 登录 (the account),
# 快捷键, 关于, 素材中心 and, for the reviewer, 审核素材包.
HELP_TITLE = (514, 11)
ENTRY_X = 20
FIRST_ENTRY_Y = 23
ENTRY_HEIGHT = 25.5
LOGIN_ENTRY = 0
SHOP_ENTRY_LOGGED_IN = 3
REVIEW_ENTRY = 4
# The top of the store's area in the main window.
STORE_TOP = 40
# The centre of the store's user button in its left bar (the account's page while logged in).
USER_BUTTON = (48, 45)
# The centre of the login dialog's "自动登录" check box, and the red of a ticked box.
AUTO_LOGIN = (299, 233)
CHECK_RED = (0xA7, 0x00, 0x00)
# The store's blue buttons (lighter under the pointer), and the colours of the states of
# 我的上传: 未通过 (and the reviewer's reason), 待审核, 已上架.
BLUE = (0x2D, 0x74, 0xC4)
HOVER_BLUE = (0x3C, 0x86, 0xD8)
RED = (0xD0, 0x30, 0x30)
ORANGE = (0xC0, 0x70, 0x00)
GREEN = (0x2A, 0x8A, 0x2A)
# The review page's buttons of a row stand in a column at the row's right, 100 pixels wide.
ROW_BUTTON_WIDTH = 100
# The centre of the tab 已通过, relative to the review page.
PASSED_TAB = (144, 25)
# The link 我的上传 of 个人中心, and 刷新 of 我的上传, relative to the store's area; the first
# upload's row of 我的上传 from its top to its bottom.
UPLOADS_LINK = (652, 422)
REFRESH = (233, 87)
UPLOAD_ROW = (116, 212)

REVIEWER = ("checker@example.org", "checker", "check2026")
AUTHOR = ("author@example.org", "author", "write2026")
PACKAGE = "Harbour marks"
GUID = "harbour-marks"
REASON = "blurry pictures"
OUTPUT = ""


class Server:
    """The store server on a SQLite database of its own, without the demo catalogue (the
    review lists hold only the upload), with "checker" as reviewer."""

    def __init__(self, program, folders):
        self.log = os.path.join(folders, "requests.log")
        self.mail = os.path.join(folders, "mail")
        self.output = open(os.path.join(folders, "server.txt"), "w+b")
        self.process = subprocess.Popen(
            [program, "--data", os.path.join(folders, "data"), "--port", "0",
             "--mail-dir", self.mail, "--request-log", self.log, "--kdf-iterations", "1000",
             "--reviewer", REVIEWER[1]],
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
        try:
            with open(self.log, encoding="utf-8") as lines:
                return [json.loads(line) for line in lines if line.strip()]
        except (OSError, ValueError):
            return []

    def answers(self, method, path):
        """The logged answers to method on path (a prefix), oldest first."""
        return [line for line in self.requests()
                if line.get("method") == method and line.get("path", "").startswith(path)]


def register(server, account):
    """Registers and activates the account (mail, name, password) over HTTP."""
    mail, name, password = account
    seen = set(glob.glob(os.path.join(server.mail, "*")))
    reply, _ = request(server.url, "POST", "/api/v1/user", {
        "phone": "", "email": mail, "name": name, "password": digest(password),
        "passwordLevel": "2", "verificationToken": ""})
    if reply.get("statusCode") != "s000001":
        fail("the store did not register %s: %r" % (mail, reply), server.end())

    def link():
        for path in sorted(set(glob.glob(os.path.join(server.mail, "*"))) - seen):
            with open(path, encoding="utf-8", errors="replace") as text:
                found = re.search(r"(/api/v1/user/email/activate\?token=[0-9a-f]{64})",
                                  text.read())
            if found:
                return found.group(1)
        return None
    path = wait_for(link, STEP_TIMEOUT, server)
    if not path:
        fail("no activation mail for %s" % mail, server.end())
    with urllib.request.urlopen(server.url + path, timeout=STEP_TIMEOUT) as page:
        if page.status != 200:
            fail("the activation link answered %d" % page.status, server.end())


def http_login(server, account):
    reply, cookie = request(server.url, "PUT", "/api/v1/user/login",
                            {"nep": account[0], "password": digest(account[2])})
    if reply.get("statusCode") != "s000002" or not cookie:
        fail("%s could not log in: %r" % (account[0], reply), server.end())
    return cookie.split(";")[0]


def compressed_block(data):
    """A block of a package file: its length, then the bytes compressed as the library's
    packer does (the length of the plain bytes, big-endian, then zlib)."""
    packed = struct.pack(">I", len(data)) + zlib.compress(data)
    return b"%016x" % len(packed) + packed


def package_file(symbols):
    """A package file with its index, its icon and as many symbol pictures as symbols."""
    entries = [(b"icon.png", b"icon"), (b"index.json", b'{"name":"harbour"}')]
    items = []
    for index in range(symbols):
        entries.append((b"Symbol/%04X.png" % index, b"symbol picture %d" % index))
        items.append('"%04X"' % index)
    entries.append((b"Symbol/index.json", ('{"items":[%s]}' % ",".join(items)).encode()))
    return b"0" * 16 + b"".join(compressed_block(a) + compressed_block(b) for a, b in entries)


def picture(folder, name, colour):
    path = os.path.join(folder, name)
    row = b"\x00" + bytes(colour) * 160
    write_png(path, 160, 90, row * 90)
    with open(path, "rb") as data:
        return data.read()


def publish(server, cookie, guid, symbols, folder):
    """Publishes the package as the program's publisher sends it: its information, the zip
    of its icon and pictures, and the package file; gives the package's MD5."""
    package = package_file(symbols)
    md5 = hashlib.md5(package).hexdigest()
    pictures = io.BytesIO()
    with zipfile.ZipFile(pictures, "w") as archive:
        archive.writestr("icon.png", picture(folder, "icon.png", (200, 120, 40)))
        archive.writestr("0.png", picture(folder, "0.png", (40, 120, 200)))
    info = json.dumps({
        "localGuid": guid, "name": PACKAGE, "description": "Buoys and beacons",
        "tags": "harbour", "price": 25, "categoryTitle": "符号", "categoryUse": "",
        "categoryColor": "#2D74C4", "categorySubTitle": "", "softVersion": 3.0, "md5": md5,
        "overviews": "/0.png", "forMobile": False}).encode()
    boundary = uuid.uuid4().hex
    body = b""
    for disposition, content in (
            (b'form-data; name="packageInfo"', info),
            (b'form-data; name="des"; filename="des.zip"', pictures.getvalue()),
            (b'form-data; name="package"; filename="package.zpk"', package)):
        body += (b"--" + boundary.encode() + b"\r\nContent-Disposition: " + disposition +
                 b"\r\n\r\n" + content + b"\r\n")
    body += b"--" + boundary.encode() + b"--\r\n"
    req = urllib.request.Request(server.url + "/api/v1/store/reviews", data=body,
                                 method="POST")
    req.add_header("Content-Type", "multipart/form-data; boundary=" + boundary)
    req.add_header("Cookie", cookie)
    try:
        with urllib.request.urlopen(req, timeout=STEP_TIMEOUT) as reply:
            answer = json.loads(reply.read().decode("utf-8"))
    except urllib.error.HTTPError as error:
        answer = {"httpStatus": error.code, "body": error.read()[:200]}
    if answer.get("statusCode") != "s000013":
        fail("the upload was not taken: %r" % answer, server.end())
    return md5


def uploads(server, cookie):
    """The author's uploads from the server, as a list of package objects."""
    reply, _ = request(server.url, "GET", "/api/v1/store/reviews/mine", cookie=cookie)
    message = reply.get("message")
    if not isinstance(message, dict):
        fail("the author's uploads were not answered: %r" % reply, server.end())
    return message.get("packages", [])


def catalogue_lists(server, md5):
    reply, _ = request(server.url, "GET", "/api/v1/store/packages?name=Harbour")
    return md5 in json.dumps(reply)


def main():
    global OUTPUT
    program, server_program, OUTPUT = arguments(["PROGRAM", "SERVER", "OUTPUT_FOLDER"])
    os.makedirs(OUTPUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        run(program, server_program, folders)
    print("PASS: the upload went through rejection, a new version, passing, going online and"
          " offline and its deletion, each seen by its author or its reviewer")


def run(program, server_program, folders):
    server = Server(server_program, folders)
    try:
        register(server, REVIEWER)
        register(server, AUTHOR)
        os.environ["ZEKRA_STORE_URL"] = server.url
        screen = Screen()
        loop(program, server, folders, screen)
        screen.close()
    finally:
        output = server.end()
        if server.process.returncode not in (0, -15):
            fail("the store server ended with code %s" % server.process.returncode, output)


def loop(program, server, folders, screen):
    author = http_login(server, AUTHOR)
    pictures = os.path.join(folders, "pictures")
    os.mkdir(pictures)
    md5 = publish(server, author, GUID, 1, pictures)
    if [(p.get("md5"), p.get("reviewStatus")) for p in uploads(server, author)] != [(md5, 0)]:
        fail("the upload does not wait for review: %r" % uploads(server, author))

    # 1: the reviewer rejects it with a reason.
    app, main, page = reviewer_run(program, folders, screen, server, first=True)
    with app:
        buttons = wait_for(lambda: len(row_buttons(screen, page)) == 3
                           and row_buttons(screen, page), STEP_TIMEOUT, app)
        if not buttons:
            fail("the waiting package shows no row with 通过, 不通过 and 删除", app.end())
        save_screenshot(screen, OUTPUT, "zekraapp_review_waiting.png", page[1:])
        screen.click(*buttons[1])
        # 不通过 opens the reason's field beside 确定驳回, and the field takes the keys.
        confirm = wait_for(lambda: reject_confirm(screen, page), STEP_TIMEOUT, app)
        if not confirm:
            fail("不通过 opened no reason field with 确定驳回", app.end())
        screen.type_text(REASON)
        decide(screen, app, server, "PUT", md5, confirm, "s000000")
        rejected = [p for p in uploads(server, author) if p.get("md5") == md5]
        if not rejected or rejected[0].get("reviewStatus") != -1 \
                or rejected[0].get("reviewReason") != REASON:
            fail("the rejection with its reason did not reach the upload: %r" % rejected,
                 app.end())
        # The page lists the package no more among the waiting ones.
        if not wait_for(lambda: not row_buttons(screen, page), STEP_TIMEOUT, app):
            fail("the rejected package still shows among the waiting ones", app.end())
    app.end()

    # 2: the author reads 未通过 and the reason; a new version replaces the upload.
    app, main, area = author_run(program, folders, screen, server, first=True)
    with app:
        if not wait_for(lambda: upload_state(screen, area) == RED
                        and reason_shown(screen, area), STEP_TIMEOUT, app):
            save_screenshot(screen, OUTPUT, "zekraapp_uploads_failed.png", area)
            fail("我的上传 does not show 未通过 with the reason", app.end())
        wait_settled(screen, area, app)
        save_screenshot(screen, OUTPUT, "zekraapp_uploads_rejected.png", area)
        again = publish(server, author, GUID, 2, pictures)
        mine = uploads(server, author)
        if [(p.get("md5"), p.get("reviewStatus"), p.get("reviewReason")) for p in mine] \
                != [(again, 0, "")]:
            fail("publishing again did not replace the upload: %r" % mine, app.end())
        screen.click(area[0] + REFRESH[0], area[1] + REFRESH[1])
        if not wait_for(lambda: upload_state(screen, area) == ORANGE
                        and not reason_shown(screen, area), STEP_TIMEOUT, app):
            save_screenshot(screen, OUTPUT, "zekraapp_uploads_failed.png", area)
            fail("我的上传 does not show the new version as 待审核 without a reason",
                 app.end())
    app.end()
    md5 = again

    # 3: the reviewer passes it and puts it online.
    app, main, page = reviewer_run(program, folders, screen, server)
    with app:
        buttons = wait_for(lambda: len(row_buttons(screen, page)) == 3
                           and row_buttons(screen, page), STEP_TIMEOUT, app)
        if not buttons:
            fail("the new version shows no row among the waiting ones", app.end())
        decide(screen, app, server, "PUT", md5, buttons[0], "s000000")
        if not wait_for(lambda: not row_buttons(screen, page), STEP_TIMEOUT, app):
            fail("the passed package still shows among the waiting ones", app.end())
        passed = show_tab(screen, app, page, PASSED_TAB)
        # 已通过 offers 不通过, 上架 and 删除.
        decide(screen, app, server, "DELETE", md5, passed[1], "s000016")
        if not catalogue_lists(server, md5):
            fail("the package put online is not in the catalogue", app.end())
        # The row marks it online in green and offers 下架 in place of 上架.
        if not wait_for(lambda: colour_count(screen, row_box(page), GREEN, 8) > 20,
                        STEP_TIMEOUT, app):
            fail("the online package is not marked online", app.end())
        wait_settled(screen, page[1:], app)
        save_screenshot(screen, OUTPUT, "zekraapp_review_passed.png", page[1:])
    app.end()

    # 4: the author sees it online.
    app, main, area = author_run(program, folders, screen, server)
    with app:
        if not wait_for(lambda: upload_state(screen, area) == GREEN, STEP_TIMEOUT, app):
            save_screenshot(screen, OUTPUT, "zekraapp_uploads_failed.png", area)
            fail("我的上传 does not show 已上架", app.end())
        wait_settled(screen, area, app)
        save_screenshot(screen, OUTPUT, "zekraapp_uploads_online.png", area)
    app.end()

    # 5: the reviewer takes it offline, then deletes it after the question.
    app, main, page = reviewer_run(program, folders, screen, server)
    with app:
        passed = show_tab(screen, app, page, PASSED_TAB)
        decide(screen, app, server, "DELETE", md5, passed[1], "s000042")
        if catalogue_lists(server, md5):
            fail("the package taken offline is still in the catalogue", app.end())
        if not wait_for(lambda: colour_count(screen, row_box(page), GREEN, 8) == 0
                        and len(row_buttons(screen, page)) == 3, STEP_TIMEOUT, app):
            fail("the package taken offline is still marked online", app.end())
        before = len(server.answers("DELETE", "/api/v1/store/reviews/" + md5))
        screen.click(*row_buttons(screen, page)[2])
        confirm = wait_for(lambda: question_confirm(screen, page), STEP_TIMEOUT, app)
        if not confirm:
            fail("删除 asked no question", app.end())
        wait_settled(screen, page[1:], app)
        save_screenshot(screen, OUTPUT, "zekraapp_review_delete_question.png", page[1:])
        if len(server.answers("DELETE", "/api/v1/store/reviews/" + md5)) != before \
                or not uploads(server, author):
            fail("the package was deleted before the question's answer", app.end())
        decide(screen, app, server, "DELETE", md5, confirm, "s000015")
        if uploads(server, author):
            fail("the deleted package is still among the author's uploads", app.end())
        if not wait_for(lambda: not row_buttons(screen, page), STEP_TIMEOUT, app):
            fail("the deleted package still shows in 已通过", app.end())
    app.end()


def reviewer_run(program, folders, screen, server, first=False):
    """Starts the reviewer's program; logs in through the dialog the first time, else waits
    for the remembered login; opens the review page."""
    if not first:
        config, before = login_record(os.path.join(folders, "reviewer"))
        seen = len(logins(server))
    app, main = start_as(program, folders, "reviewer", screen)
    main = escape_welcome(screen, app)
    if first:
        log_in(screen, app, main, server, REVIEWER)
    else:
        remembered(app, server, seen, config, before)
    return app, main, open_review(screen, app, main)


def author_run(program, folders, screen, server, first=False):
    """Starts the author's program, logged in as the reviewer's is, and opens the store's
    "个人中心" -> "我的上传"; gives the store's area."""
    if not first:
        config, before = login_record(os.path.join(folders, "author"))
        seen = len(logins(server))
    app, main = start_as(program, folders, "author", screen)
    main = escape_welcome(screen, app)
    if first:
        log_in(screen, app, main, server, AUTHOR)
    else:
        remembered(app, server, seen, config, before)
    area = open_store(screen, app, main)
    screen.click(area[0] + USER_BUTTON[0], area[1] + USER_BUTTON[1])
    link = (area[0] + UPLOADS_LINK[0], area[1] + UPLOADS_LINK[1])
    if not wait_for(lambda: colour_count(screen, (link[0] - 20, link[1] - 6, link[0] + 20,
                                                  link[1] + 8), BLUE, 8) > 20,
                    STEP_TIMEOUT, app):
        save_screenshot(screen, OUTPUT, "zekraapp_profile_failed.png", area)
        fail("个人中心 shows no link 我的上传", app.end())
    screen.click(*link)
    return app, main, area


def remembered(app, server, seen, config, before):
    """Waits for the program's login with the remembered account (after the seen logins the
    server answered before) and for the program to have taken its answer: it writes the
    login's record (config, which was before before the start) as it takes the answer, just
    before the account shows in its windows."""
    answered = wait_for(lambda: len(logins(server)) > seen and logins(server)[-1], TIMEOUT, app)
    if not answered or answered.get("statusCode") != "s000002":
        fail("the program did not log in with the remembered account: %r" % (answered,),
             app.end())
    if not file_replaced(config, before, app):
        fail("the program did not take the answer to its remembered login", app.end())


def login_record(own):
    """The file in which the program of the account's folder own keeps its remembered login,
    and its state (file_state)."""
    found = glob.glob(os.path.join(own, "*", "userConfig.dat"))
    if len(found) != 1:
        fail("no single remembered login in %s: %r" % (own, found))
    return found[0], file_state(found[0])


def decide(screen, app, server, method, md5, button, code):
    """Clicks the decision's button and waits for the server's answer code to method on the
    package."""
    path = "/api/v1/store/reviews/" + md5
    before = len(server.answers(method, path))
    screen.click(*button)
    answered = wait_for(lambda: len(server.answers(method, path)) > before
                        and server.answers(method, path)[-1], STEP_TIMEOUT, app)
    if not answered or answered.get("statusCode") != code:
        fail("the decision was answered %r, not %s" % (answered, code), app.end())


def show_tab(screen, app, page, tab):
    """Clicks the review page's tab; gives the row's buttons once the list shows its one
    package's three."""
    screen.click(page[1] + tab[0], page[2] + tab[1])
    buttons = wait_for(lambda: len(row_buttons(screen, page)) == 3
                       and row_buttons(screen, page), STEP_TIMEOUT, app)
    if not buttons:
        fail("the tab shows no package with three buttons", app.end())
    return buttons


def row_box(page):
    """The first row of the review page's list, as (left, top, right, bottom)."""
    return (page[1] + 16, page[2] + 84, page[1] + page[3] - 16, page[2] + 84 + 150)


def reject_confirm(screen, page):
    """The centre of 确定驳回 beside the reason's field of the first row, once shown."""
    left, top, right, bottom = row_box(page)
    found = colour_box(screen, None, (left + 100 + 250, top + 40, right - 120, bottom + 40),
                       BLUE, tolerance=8)
    if found is None or found[2] - found[0] < 40 or found[3] - found[1] < 20:
        return None
    return ((found[0] + found[2]) // 2, (found[1] + found[3]) // 2)


def question_confirm(screen, page):
    """The centre of the question's 删除, the left of its two blue buttons, once shown over
    the darkened page."""
    _, left, top, width, height = page
    corner = screen.grab((left + 4, top + height - 4, 1, 1))
    if not corner or max(corner[:3]) > 160:
        return None
    found = colour_box(screen, None, (left + width // 2 - 220, top + height // 2 - 80,
                                      left + width // 2 + 220, top + height // 2 + 80),
                       BLUE, tolerance=8)
    if found is None or found[3] - found[1] < 20:
        return None
    return (found[0] + 20, (found[1] + found[3]) // 2)


def upload_state(screen, area):
    """The colour of the first upload's state at the right end of its row in 我的上传."""
    box = (area[0] + area[2] - 140, area[1] + UPLOAD_ROW[0], area[0] + area[2] - 4,
           area[1] + UPLOAD_ROW[1])
    for colour in (RED, ORANGE, GREEN, BLUE):
        if colour_count(screen, box, colour, 8) > 15:
            return colour
    return None


def reason_shown(screen, area):
    """Whether the first upload's row shows the reason (red text under its date)."""
    box = (area[0] + 200, area[1] + UPLOAD_ROW[0], area[0] + area[2] - 160,
           area[1] + UPLOAD_ROW[1])
    return colour_count(screen, box, RED, 8) > 15


def log_in(screen, app, main, server, account):
    """Logs in through the login dialog of "帮助" -> "登录" with the account's name and
    password, "自动登录" ticked; waits for the server's answer."""
    open_help_entry(screen, app, main, LOGIN_ENTRY)
    dialog = wait_for(lambda: [w for w in other_windows(screen, app, main)
                               if w[3] > 200 and w[4] > 200], STEP_TIMEOUT, app)
    if not dialog:
        fail("\"登录\" opened no login dialog", app.end())
    dialog = window_drawn(screen, app, dialog[0])
    if dialog is None:
        fail("the login dialog was not drawn", app.end())
    # The user field has the focus; Tab goes to the password.
    screen.type_text(account[1])
    screen.key("Tab")
    screen.type_text(account[2])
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
        fail("the login of %s was not answered as a success: %r" % (account[1], answered),
             app.end())
    if not wait_for(lambda: not [w for w in other_windows(screen, app, main)
                                 if w[0].id == dialog[0].id], STEP_TIMEOUT, app):
        fail("the login dialog stayed open after the login", app.end())


def logins(server):
    return server.answers("PUT", "/api/v1/user/login")


def ticked(screen, centre):
    box = (centre[0] - 10, centre[1] - 10, centre[0] + 10, centre[1] + 10)
    return colour_count(screen, box, CHECK_RED) > 50


def open_review(screen, app, main):
    """Opens "帮助" -> "审核素材包"; gives the review page's window once drawn."""
    def page():
        for window in other_windows(screen, app, main):
            if screen.title(window[0]) == "审核素材包":
                return window
        return None
    open_help_entry(screen, app, main, REVIEW_ENTRY)
    found = wait_for(page, STEP_TIMEOUT, app)
    if not found:
        fail("\"审核素材包\" opened no review page", app.end())
    found = window_drawn(screen, app, found)
    if found is None:
        fail("the review page was not drawn", app.end())
    return found


def row_buttons(screen, page):
    """The centres of the blue buttons in the column at the right of the review page's rows,
    top to bottom (read down a line near the buttons' right edge, clear of their texts)."""
    _, left, top, width, height = page
    x = left + width - 30
    column = screen.grab((x, top + 60, 1, height - 70))
    centres = []
    run_start = None
    for y in range(len(column) // 4 + 1):
        pixel = tuple(column[y * 4:y * 4 + 3][::-1]) if y < len(column) // 4 else None
        blue = pixel is not None and any(
            all(abs(a - b) <= 8 for a, b in zip(pixel, colour))
            for colour in (BLUE, HOVER_BLUE))
        if blue and run_start is None:
            run_start = y
        elif not blue and run_start is not None:
            if y - run_start >= 20:
                centres.append((x - ROW_BUTTON_WIDTH // 2 + 4,
                                top + 60 + (run_start + y) // 2))
            run_start = None
    return centres


def open_store(screen, app, main):
    """"帮助" -> "素材中心" while logged in; gives the store's area once drawn."""
    _, left, top, width, height = main
    area = (left, top + STORE_TOP, width, height - STORE_TOP)
    page = screen.grab(area)
    open_help_entry(screen, app, main, SHOP_ENTRY_LOGGED_IN)
    if not picture_changed(screen, area, page, app, TIMEOUT):
        fail("\"素材中心\" did not open the store", app.end())
    wait_settled(screen, area, app)
    return area


def start_as(program, folders, who, screen):
    """Starts the program in who's own folder, which is also its documents folder, where the
    program keeps the remembered login."""
    own = os.path.join(folders, who)
    os.makedirs(own, exist_ok=True)
    runs = len(glob.glob(os.path.join(own, "run-*.txt")))
    return start(program, own, "run-%d" % runs, screen)


def escape_welcome(screen, app):
    welcome = wait_for_welcome(screen, app)
    keys_to(screen, welcome[0], "Escape")
    main = wait_for(lambda: main_window(screen, app), TIMEOUT, app)
    return main_takes_mouse(screen, app, main)


def open_help_entry(screen, app, main, entry):
    """Clicks "帮助" and the menu's entry."""
    _, left, top, _, _ = main
    before = screen.pixels()
    screen.click(left + HELP_TITLE[0], top + HELP_TITLE[1])
    menu = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
    if not menu:
        fail("a click on the Help title opened no menu", app.end())
    if not drawn_over(screen, app, menu[0], before):
        fail("the Help menu was not drawn", app.end())
    screen.click(left + HELP_TITLE[0] + ENTRY_X,
                 int(top + HELP_TITLE[1] + FIRST_ENTRY_Y + entry * ENTRY_HEIGHT))


if __name__ == "__main__":
    main()
