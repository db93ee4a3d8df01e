#!/usr/bin/env python3
"""An upload's way through review with two accounts, the reviewer and the author each in their
own ZekraApp runs (each account with its own folders) against one store server:

1. the author logs in through the login dialog, draws a rectangle on a new page and collects it
   with "收藏" -> "收藏符号": without a symbols' package the question offers to create one, the
   resource manager's add button makes it and the typed name names it; the second
   "收藏符号" adds the rectangle to it. "收藏" -> "管理", the package under "素材库" and
   "发布" open the publish dialog (大类 offered as 符号, the package's own kind): two preview
   pictures picked in the file dialog, the price 25 from its list, the agreement ticked and
   "发布" upload it, which then waits for review;
2. the reviewer logs in through the login dialog, opens "帮助" -> "审核素材包", clicks
   "不通过" on its row, types a reason and "确定驳回";
3. the author, logged in by the remembered login, opens "个人中心" -> "我的上传" and sees the
   red "未通过" with the reason; back in the window, "发布" of the same package with a new
   picture replaces the upload (one upload, waiting for review without the reason), which
   "我的上传" shows as the orange "待审核" without a reason;
4. the reviewer, logged in by the remembered login, clicks "通过", then "上架" in "已通过"
   (the package joins the catalogue);
5. the author sees the green "已上架" in "我的上传";
6. the reviewer clicks "下架" (the package leaves the catalogue), then "删除": the question
   comes first and nothing is deleted before its "删除" is clicked.

Every decision is checked on the server (the request's answer, the author's list of uploads,
the catalogue's search); the window's rows and buttons are found by their colours.

Usage: zekraapp_review_loop_path.py PROGRAM SERVER OUTPUT_FOLDER
PROGRAM is the built ZekraApp, SERVER the store server. Runs on the X display named by DISPLAY;
every wait is bounded.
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
    PAGE_SHARE, STEP_TIMEOUT, TIMEOUT, Screen, arguments, click_menu_entry,
    colour_box, colour_count, fail, file_replaced, file_state, keys_to,
    main_takes_mouse, main_window, new_page_from_welcome, other_windows, picture_changed,
    save_screenshot, start, wait_for, wait_for_welcome, wait_settled, white_share, window_box,
    wait_opened, window_opened, write_png)
from zekraapp_local_store_path import digest, request  # noqa: E402
from zekraapp_manager_path import package_folders, package_name  # noqa: E402
from zekraapp_new_document_path import draw_rectangle  # noqa: E402
from zekraapp_placement_path import wait_file_dialog  # noqa: E402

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
# The link 我的上传 of 个人中心, and the store's 返回 at the foot of its left bar, relative to
# the store's area; the first upload's row of 我的上传 from its top to its bottom.
UPLOADS_LINK = (652, 422)
STORE_BACK = (47, 815)
UPLOAD_ROW = (116, 212)
# The title "收藏" of the menu bar (the titles stand 58 pixels apart from "文件" at 72), and
# its entries "收藏符号" (the fifth) and "管理" (below eight entries and a separator), from
# the title.
COLLECT_TITLE = (72 + 6 * 58, 11)
COLLECT_SYMBOL_ENTRY = FIRST_ENTRY_Y + 4 * ENTRY_HEIGHT
MANAGE_ENTRY = FIRST_ENTRY_Y + 8 * ENTRY_HEIGHT + 10
COLLECT_ENTRY_X = 30
# The resource manager, from its top left corner: its content starts at (17, 60), the column
# of package types is 188 pixels wide and 657 high, each type's title 30 high. With 素材库
# (the third type) expanded, its add button stands 17 pixels inside the column's right edge in
# its title, and its first package's row (23 high) right below the title; with the first type
# expanded, the title of 素材库 is the seventh from the column's foot. "发布" stands at the
# top right of the package's side, in the accent red while a package is chosen.
MANAGER_WIDTH = 1200
MANAGER_COLUMN = (17, 60, 188, 657)
SYMBOLS_ADD = (17 + 188 - 17, 60 + 2 * 30 + 15)
SYMBOLS_FIRST_ROW = (77, 60 + 3 * 30 + 11)
SYMBOLS_TITLE_BELOW = (77, 60 + 657 - 7 * 30 + 15)
MANAGER_PUBLISH = (1101, 89)
# The favourites dialog that collects into a package.
FAVOURITES_WIDTH = 560
# The publish dialog, from its top left corner: the first two slots of 预览图, the price's box
# and the height of an entry of its list (免费, 10, 25, ...: 25 is the third), the agreement's
# check box and "发布".
PUBLISH_WIDTH = 1090
PICTURE_SLOTS = ((230, 387), (379, 387))
PRICE_BOX = (260, 487)
PRICE_ENTRY = 2
PRICE_ENTRY_HEIGHT = 236 / 11
AGREEMENT = (167, 533)
SEND = (834, 787)
# The highlight of the entry under the pointer in a drop-down list.
LIST_HIGHLIGHT = (57, 164, 231)
# The title of the program's message dialogs (the question before creating a package, the
# notice after an upload).
MESSAGE_TITLE = "提示"

REVIEWER = ("checker@example.org", "checker", "check2026")
AUTHOR = ("author@example.org", "author", "write2026")
PACKAGE = "Harbour marks"
REASON = "blurry pictures"
# The preview pictures in the author's folder, where the file dialog starts, and their colours.
PICTURES = {"harbour0.png": (40, 120, 200), "harbour1.png": (220, 160, 40)}
# The store's categories, without packages: 大类 offers them.
CATEGORIES = [
    {"title": "符号", "use": "标绘", "color": "#D9534F", "subTitles": ["常用", "形状"]},
    {"title": "模板", "use": "办公", "color": "#7F6084", "subTitles": ["文档"]}]
OUTPUT = ""


class Server:
    """The store server on a SQLite database of its own, with the categories but none of the
    demo catalogue's packages (the review lists hold only the upload), with "checker" as
    reviewer."""

    def __init__(self, program, folders):
        self.log = os.path.join(folders, "requests.log")
        self.mail = os.path.join(folders, "mail")
        self.output = open(os.path.join(folders, "server.txt"), "w+b")
        seed = os.path.join(folders, "seed")
        os.mkdir(seed)
        with open(os.path.join(seed, "catalogue.json"), "w", encoding="utf-8") as catalogue:
            json.dump({"categories": CATEGORIES, "packages": [], "adverts": []}, catalogue)
        self.process = subprocess.Popen(
            [program, "--data", os.path.join(folders, "data"), "--port", "0",
             "--mail-dir", self.mail, "--request-log", self.log, "--kdf-iterations", "1000",
             "--reviewer", REVIEWER[1], "--seed-dir", seed],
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


def write_pictures(folder):
    """The preview pictures (PICTURES), 160 x 90 each, into folder."""
    for name, colour in PICTURES.items():
        row = b"\x00" + bytes(colour) * 160
        write_png(os.path.join(folder, name), 160, 90, row * 90)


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
    own = os.path.join(folders, "author")
    os.makedirs(os.path.join(own, "Resource"))
    write_pictures(own)

    # 1: the author makes the package and publishes it from the resource manager.
    app, main = author_run(program, folders, screen, server, first=True)
    with app:
        make_package(screen, app, main, os.path.join(own, "Resource"))
        publish_package(screen, app, main, server, ["harbour0.png", "harbour1.png"], True)
    app.end()
    mine = uploads(server, author)
    if [(p.get("name"), p.get("reviewStatus"), p.get("cateTitle"), p.get("price"),
         len(p.get("overviews", []))) for p in mine] != [(PACKAGE, 0, "符号", 25, 2)]:
        fail("the published package does not wait for review as filled in: %r" % mine)
    md5 = mine[0].get("md5")

    # 2: the reviewer rejects it with a reason.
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

    # 3: the author reads 未通过 and the reason; publishing the package again replaces the
    # upload with a new version that waits for review.
    app, main = author_run(program, folders, screen, server)
    with app:
        area = show_uploads(screen, app, main)
        if not wait_for(lambda: upload_state(screen, area) == RED
                        and reason_shown(screen, area), STEP_TIMEOUT, app):
            save_screenshot(screen, OUTPUT, "zekraapp_uploads_failed.png", area)
            fail("我的上传 does not show 未通过 with the reason", app.end())
        wait_settled(screen, area, app)
        save_screenshot(screen, OUTPUT, "zekraapp_uploads_rejected.png", area)
        # 返回 leaves the store for the page.
        screen.click(area[0] + STORE_BACK[0], area[1] + STORE_BACK[1])
        if not wait_for(lambda: white_share(screen, main) >= PAGE_SHARE, STEP_TIMEOUT, app):
            fail("返回 did not leave the store for the page", app.end())
        publish_package(screen, app, main, server, ["harbour1.png"], False)
        mine = uploads(server, author)
        if [(p.get("reviewStatus"), p.get("reviewReason"), len(p.get("overviews", [])))
                for p in mine] != [(0, "", 1)]:
            fail("publishing again did not replace the upload: %r" % mine, app.end())
        md5 = mine[0].get("md5")
        area = show_uploads(screen, app, main)
        if not wait_for(lambda: upload_state(screen, area) == ORANGE
                        and not reason_shown(screen, area), STEP_TIMEOUT, app):
            save_screenshot(screen, OUTPUT, "zekraapp_uploads_failed.png", area)
            fail("我的上传 does not show the new version as 待审核 without a reason",
                 app.end())
    app.end()

    # 4: the reviewer passes it and puts it online.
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

    # 5: the author sees it online.
    app, main = author_run(program, folders, screen, server)
    with app:
        area = show_uploads(screen, app, main)
        if not wait_for(lambda: upload_state(screen, area) == GREEN, STEP_TIMEOUT, app):
            save_screenshot(screen, OUTPUT, "zekraapp_uploads_failed.png", area)
            fail("我的上传 does not show 已上架", app.end())
        wait_settled(screen, area, app)
        save_screenshot(screen, OUTPUT, "zekraapp_uploads_online.png", area)
    app.end()

    # 6: the reviewer takes it offline, then deletes it after the question.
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
    """Starts the author's program on its own resource library and makes a new page from the
    welcome dialog; logs in through the dialog the first time, else waits for the remembered
    login; gives the program and its main window."""
    own = os.path.join(folders, "author")
    if not first:
        config, before = login_record(own)
        seen = len(logins(server))
    app, main = start_as(program, folders, "author", screen,
                         resources=os.path.join(own, "Resource"))
    new_page_from_welcome(screen, app, main, wait_for_welcome(screen, app))
    main = main_takes_mouse(screen, app, main)
    if first:
        log_in(screen, app, main, server, AUTHOR)
    else:
        remembered(app, server, seen, config, before)
    return app, main


def show_uploads(screen, app, main):
    """Opens the store's "个人中心" -> "我的上传"; gives the store's area."""
    area = open_store(screen, app, main)
    screen.click(area[0] + USER_BUTTON[0], area[1] + USER_BUTTON[1])
    link = (area[0] + UPLOADS_LINK[0], area[1] + UPLOADS_LINK[1])
    if not wait_for(lambda: colour_count(screen, (link[0] - 20, link[1] - 6, link[0] + 20,
                                                  link[1] + 8), BLUE, 8) > 20,
                    STEP_TIMEOUT, app):
        save_screenshot(screen, OUTPUT, "zekraapp_profile_failed.png", area)
        fail("个人中心 shows no link 我的上传", app.end())
    screen.click(*link)
    return area


def make_package(screen, app, main, resources):
    """Draws a rectangle on the page and collects it with "收藏" -> "收藏符号": the first
    time the question offers to create a symbols' package, the resource manager opens on
    素材库, its add button adds one and the typed name names it (Escape closes the manager,
    which keeps the name); the second time the favourites dialog adds the rectangle to it."""
    draw_rectangle(screen, app, main)

    beneath = menu_entry(screen, app, main, COLLECT_TITLE, COLLECT_ENTRY_X, COLLECT_SYMBOL_ENTRY)
    question = titled_window(screen, app, main, MESSAGE_TITLE, beneath)
    if question is None:
        fail("收藏符号 without a package asked no question", app.end())
    beneath = screen.pixels()
    keys_to(screen, question[0], "Return")
    manager = manager_window(screen, app, main, beneath)
    before = screen.grab(window_box(manager))
    screen.click(manager[1] + SYMBOLS_ADD[0], manager[2] + SYMBOLS_ADD[1])
    if picture_changed(screen, window_box(manager), before, app) is None:
        fail("the add button of 素材库 added no package", app.end())
    screen.focus(manager[0])
    screen.type_text(PACKAGE)
    screen.key("Escape")
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("Escape did not close the resource manager", app.end())
    guids = wait_for(lambda: [g for g in package_folders(resources)
                              if package_name(resources, g) == PACKAGE], STEP_TIMEOUT, app)
    if not guids:
        fail("no package named %r in the resource library" % PACKAGE, app.end())

    beneath = menu_entry(screen, app, main, COLLECT_TITLE, COLLECT_ENTRY_X, COLLECT_SYMBOL_ENTRY)
    favourites = opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                              if w[3] == FAVOURITES_WIDTH], beneath)
    if favourites is None:
        fail("收藏符号 opened no favourites dialog", app.end())
    # The dialog offers the one symbols' package; Enter adds to it.
    keys_to(screen, favourites[0], "Return")
    items = os.path.join(resources, "Packages", guids[0], "Symbol", "*", "favority.json")
    if not wait_for(lambda: glob.glob(items), STEP_TIMEOUT, app):
        fail("the rectangle was not collected into the package", app.end())
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("the favourites dialog stayed open", app.end())


def publish_package(screen, app, main, server, pictures, first):
    """"收藏" -> "管理", the package under 素材库 and "发布"; in the publish dialog the
    pictures picked one by one through the file dialog, the price 25, the agreement ticked and
    "发布": waits for the upload's answer and the notice, which Enter closes. The dialog is
    saved as a picture the first time."""
    beneath = menu_entry(screen, app, main, COLLECT_TITLE, COLLECT_ENTRY_X, MANAGE_ENTRY)
    manager = manager_window(screen, app, main, beneath)
    column = (manager[1] + MANAGER_COLUMN[0], manager[2] + MANAGER_COLUMN[1],
              MANAGER_COLUMN[2], MANAGER_COLUMN[3])
    before = screen.grab(column)
    screen.click(manager[1] + SYMBOLS_TITLE_BELOW[0], manager[2] + SYMBOLS_TITLE_BELOW[1])
    if picture_changed(screen, column, before, app) is None:
        fail("a click on 素材库 did not show its packages", app.end())
    screen.click(manager[1] + SYMBOLS_FIRST_ROW[0], manager[2] + SYMBOLS_FIRST_ROW[1])
    button = (manager[1] + MANAGER_PUBLISH[0], manager[2] + MANAGER_PUBLISH[1])
    if not wait_for(lambda: colour_count(screen, (button[0] - 30, button[1] - 8,
                                                  button[0] + 30, button[1] + 8),
                                         CHECK_RED, 8) > 300, STEP_TIMEOUT, app):
        fail("choosing the package did not offer 发布", app.end())
    beneath = screen.pixels()
    screen.click(*button)
    dialog = opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                          if w[3] == PUBLISH_WIDTH], beneath)
    if dialog is None:
        fail("发布 opened no publish dialog", app.end())
    x, y = dialog[1], dialog[2]

    for slot, name in zip(PICTURE_SLOTS, pictures):
        before = screen.pixels()
        screen.click(x + slot[0], y + slot[1])
        files = wait_for(lambda: titled_windows(screen, app, main, "选择预览图"), STEP_TIMEOUT,
                         app)
        if not files:
            fail("the picture slot opened no file dialog", app.end())
        wait_file_dialog(screen, app, files[0], before, "the preview pictures' file dialog")
        screen.focus(files[0][0])
        screen.type_text(name)
        screen.key("Return")
        if not wait_for(lambda: not titled_windows(screen, app, main, "选择预览图"),
                        STEP_TIMEOUT, app):
            fail("Enter did not close the file dialog", app.end())
        box = (x + slot[0] - 50, y + slot[1] - 25, x + slot[0] + 50, y + slot[1] + 25)
        if not wait_for(lambda: colour_count(screen, box, PICTURES[name], 4) > 2000,
                        STEP_TIMEOUT, app):
            fail("the picked picture %s does not show in its slot" % name, app.end())

    others = [w[0].id for w in other_windows(screen, app, main)]
    before = screen.pixels()
    screen.click(x + PRICE_BOX[0], y + PRICE_BOX[1])
    popup = wait_for(lambda: [w for w in other_windows(screen, app, main)
                              if w[0].id not in others], STEP_TIMEOUT, app)
    if not popup or window_opened(screen, app, popup[0], before) is None:
        fail("the price's box opened no list", app.end())
    popup = popup[0]
    if not click_highlighted(screen, app, popup, popup[1] + 40,
                             int(popup[2] + (PRICE_ENTRY + 0.5) * PRICE_ENTRY_HEIGHT)):
        fail("the price's list did not follow the pointer", app.end())
    if not wait_for(lambda: all(w[0].id != popup[0].id
                                for w in other_windows(screen, app, main)), STEP_TIMEOUT, app):
        fail("the price's list stayed open", app.end())

    tick = (x + AGREEMENT[0], y + AGREEMENT[1])
    screen.click(*tick)
    if not wait_for(lambda: ticked_small(screen, tick), STEP_TIMEOUT, app):
        fail("the agreement's check box was not ticked", app.end())
    if first:
        wait_settled(screen, window_box(dialog), app)
        save_screenshot(screen, OUTPUT, "zekraapp_publish_filled.png", window_box(dialog))

    sent = len(uploads_sent(server))
    beneath = screen.pixels()
    screen.click(x + SEND[0], y + SEND[1])
    answered = wait_for(lambda: len(uploads_sent(server)) > sent and uploads_sent(server)[-1],
                        TIMEOUT, app)
    if not answered or answered.get("statusCode") != "s000013":
        fail("the upload was answered %r" % (answered,), app.end())
    notice = titled_window(screen, app, main, MESSAGE_TITLE, beneath)
    if notice is None:
        fail("the upload showed no notice", app.end())
    keys_to(screen, notice[0], "Return")
    if not wait_for(lambda: not other_windows(screen, app, main), STEP_TIMEOUT, app):
        fail("the notice or the publish dialog stayed open after the upload", app.end())


def uploads_sent(server):
    """The logged answers to the uploads of packages."""
    return [line for line in server.answers("POST", "/api/v1/store/reviews")
            if line.get("path") == "/api/v1/store/reviews"]


def menu_entry(screen, app, main, title, x, y):
    """Clicks the menu bar's title (from the main window's top left corner) and the entry of
    its menu at x, y from the title, once the menu shows the entry hovered (so enabled)."""
    title = (main[1] + title[0], main[2] + title[1])
    before = screen.pixels()
    screen.click(*title)
    menu = wait_for(lambda: other_windows(screen, app, main), STEP_TIMEOUT, app)
    if not menu or window_opened(screen, app, menu[0], before) is None:
        fail("a click on the menu title at %r opened no menu" % (title,), app.end())
    beneath = click_menu_entry(screen, app, menu[0], title[0] + x, int(title[1] + y))
    if beneath is None:
        fail("the menu's entry at %r is not enabled" % ((x, y),), app.end())
    return beneath


def opened(screen, app, find, beneath):
    """The first of the windows find() gives, opened by a step before which the screen was
    beneath, once drawn (window_opened); None when none opens or it is not drawn in time."""
    found = wait_opened(screen, app, find, STEP_TIMEOUT, beneath)
    return window_opened(screen, app, found[0][0], found[1]) if found else None


def manager_window(screen, app, main, beneath):
    """The resource manager, opened by a step before which the screen was beneath, once it is
    drawn."""
    drawn = opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                         if w[3] == MANAGER_WIDTH], beneath)
    if drawn is None:
        fail("the resource manager did not open", app.end())
    return drawn


def titled_windows(screen, app, main, title):
    return [w for w in other_windows(screen, app, main) if screen.title(w[0]) == title]


def titled_window(screen, app, main, title, beneath):
    """The program's window titled title, opened by a step before which the screen was
    beneath, once it is drawn, or None."""
    return opened(screen, app, lambda: titled_windows(screen, app, main, title), beneath)


def click_highlighted(screen, app, popup, x, y):
    """Clicks the entry at (x, y) of the open drop-down list popup once the list shows it
    highlighted: a list drops the pointer's motions and clicks that reach it before it took
    the pointer. Each look moves the pointer by a pixel, so a lost motion is sent again."""
    left, _, width, _ = window_box(popup)
    band = (left + 2, y - 2, left + width - 2, y + 3)
    nudge = [0]

    def highlighted():
        nudge[0] ^= 1
        screen.move(x + nudge[0], y)
        return colour_count(screen, band, LIST_HIGHLIGHT, 8) > (width - 4) * 5 // 2
    if not wait_for(highlighted, STEP_TIMEOUT, app):
        return False
    screen.click(x, y)
    return True


def ticked_small(screen, centre):
    """Whether the store's check box at centre shows its red tick."""
    box = (centre[0] - 8, centre[1] - 8, centre[0] + 8, centre[1] + 8)
    return colour_count(screen, box, CHECK_RED, 24) > 40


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
    beneath = open_help_entry(screen, app, main, LOGIN_ENTRY)
    dialog = opened(screen, app, lambda: [w for w in other_windows(screen, app, main)
                                          if w[3] > 200 and w[4] > 200], beneath)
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
    beneath = open_help_entry(screen, app, main, REVIEW_ENTRY)
    found = titled_window(screen, app, main, "审核素材包", beneath)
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


def start_as(program, folders, who, screen, **options):
    """Starts the program in who's own folder, which is also its documents folder, where the
    program keeps the remembered login; options go to start."""
    own = os.path.join(folders, who)
    os.makedirs(own, exist_ok=True)
    runs = len(glob.glob(os.path.join(own, "run-*.txt")))
    return start(program, own, "run-%d" % runs, screen, **options)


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
    if window_opened(screen, app, menu[0], before) is None:
        fail("the Help menu was not drawn", app.end())
    beneath = screen.pixels()
    screen.click(left + HELP_TITLE[0] + ENTRY_X,
                 int(top + HELP_TITLE[1] + FIRST_ENTRY_Y + entry * ENTRY_HEIGHT))
    return beneath


if __name__ == "__main__":
    main()
