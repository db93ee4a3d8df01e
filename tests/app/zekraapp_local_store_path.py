#!/usr/bin/env python3
"""The README's run command brings the store up with the program, on a fresh home folder:

1. scripts/run-app.sh, with no server named, starts a local store server with the demo
   catalogue and hands its address to ZekraApp; the store window opened from the Help menu
   ("帮助" → "素材中心") shows the demo catalogue's home (a screenshot is saved into
   OUTPUT_FOLDER); an account registered and activated on that server;
2. after the program's window is closed, no server process of the run remains;
3. a second run reuses the data folder: the account of the first run logs in;
4. with ZEKRA_STORE_URL set, no server is started and the program gets that address;
5. two runs started within 100 ms each start a server of their own and hand each program its
   own server's address; both stores answer, quitting one program leaves the other's store
   answering, and no server remains after both have quit.

Usage: zekraapp_local_store_path.py PROGRAM RUN_APP OUTPUT_FOLDER
PROGRAM is the built ZekraApp (its build folder is the one run-app.sh uses), RUN_APP the
script. Runs on the X display named by DISPLAY; every wait is bounded.
"""
import glob
import hashlib
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zekraapp_e2e import (  # noqa: E402
    STEP_TIMEOUT, Screen, TIMEOUT, arguments, fail, keys_to, main_takes_mouse, main_window,
    other_windows, picture_changed, save_screenshot, wait_for, wait_for_welcome, wait_settled,
    window_opened)

# The "帮助" title in the title bar, from the main window's top left corner, and "素材中心",
# the fifth and last entry of the open Help menu, relative to the title (entries about 25.5
# pixels apart, the first centred 23 pixels under the title).
HELP_TITLE = (514, 11)
SHOP_ENTRY = (20, 23 + 4 * 25.5)
# The store's page below the title bar, relative to the main window.
STORE_AREA = (0, 40, 1200, 720)


def children(pid):
    """The processes whose parent is pid, as {pid: program name}."""
    found = {}
    for status in glob.glob("/proc/[0-9]*/status"):
        try:
            with open(status) as lines:
                fields = dict(line.rstrip("\n").split(":\t", 1) for line in lines if ":\t" in line)
        except OSError:
            continue
        if fields.get("PPid") == str(pid):
            found[int(status.split("/")[2])] = fields.get("Name", "")
    return found


def environment_of(pid):
    try:
        with open("/proc/%d/environ" % pid, "rb") as data:
            pairs = data.read().split(b"\0")
    except OSError:
        return {}
    return dict(p.decode("utf-8", "replace").split("=", 1) for p in pairs if b"=" in p)


class Run:
    """One run of run-app.sh: the script, and the ZekraApp and store server it started."""

    def __init__(self, script, folders, name, env):
        self.output = open(os.path.join(folders, name + ".txt"), "w+b")
        self.script = subprocess.Popen([script], env=env, cwd=folders, stdin=subprocess.DEVNULL,
                                       stdout=self.output, stderr=subprocess.STDOUT)
        self.text = b""
        self.app_pid = None
        self.process = self  # the shared helpers read app.process.pid
        self.shown_at = None

    @property
    def pid(self):
        return self.app_pid

    def running(self):
        return self.script.poll() is None

    def started(self, timeout):
        """Waits for ZekraApp to be started by the script; gives its pid. The launcher ZekraApp
        becomes the program ZekraApp-bin in the same process."""
        found = wait_for(lambda: [p for p, n in children(self.script.pid).items()
                                  if n in ("ZekraApp", "ZekraApp-bin")], timeout, self)
        if not found:
            fail("run-app.sh started no ZekraApp", self.end())
        self.app_pid = found[0]
        return self.app_pid

    def servers(self):
        return [p for p, n in children(self.script.pid).items() if n == "zekra-store-ser"]

    def end(self):
        """Stops the script as a user's Ctrl+C would (its traps stop what it started), then
        kills what is left; gives its output."""
        if self.script.poll() is None:
            self.script.send_signal(signal.SIGTERM)
            try:
                self.script.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.script.kill()
                self.script.wait()
        if not self.output.closed:
            self.output.flush()
            self.output.seek(0)
            self.text = self.output.read()
            self.output.close()
        return self.text


def listening_ports(pid):
    """The TCP ports that process pid listens on (from its sockets' inodes)."""
    inodes = set()
    try:
        for fd in os.listdir("/proc/%d/fd" % pid):
            try:
                target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
            except OSError:
                continue
            if target.startswith("socket:["):
                inodes.add(target[8:-1])
    except OSError:
        return set()
    ports = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as rows:
                next(rows)
                for row in rows:
                    fields = row.split()
                    # State 0A is LISTEN.
                    if fields[3] == "0A" and fields[9] in inodes:
                        ports.add(int(fields[1].rsplit(":", 1)[1], 16))
        except OSError:
            continue
    return ports


def catalogue_answers(url):
    """True when the store at url answers the catalogue's first request."""
    try:
        reply, _ = request(url, "GET", "/api/v1/store/initParas")
    except (OSError, urllib.error.URLError):
        return False
    return reply.get("statusCode") == "s0000010"


def request(url, method, path, form=None, cookie=None):
    """One request to the store server; gives (parsed JSON reply or {}, Set-Cookie header)."""
    data = urllib.parse.urlencode(form).encode() if form is not None else None
    req = urllib.request.Request(url + path, data=data, method=method)
    if data is not None:
        req.add_header("Content-Type", "application/x-www-form-urlencoded")
    if cookie:
        req.add_header("Cookie", cookie)
    try:
        with urllib.request.urlopen(req, timeout=STEP_TIMEOUT) as reply:
            body, cookie_header = reply.read(), reply.headers.get("Set-Cookie", "")
    except urllib.error.HTTPError as error:
        body, cookie_header = error.read(), ""
    try:
        return json.loads(body.decode("utf-8")), cookie_header
    except ValueError:
        return {}, cookie_header


def digest(password):
    return hashlib.md5(password.encode()).hexdigest()


def register_and_activate(url, mail_folder, run):
    """Registers the account "demo" and opens the activation link of its mail."""
    reply, _ = request(url, "POST", "/api/v1/user", {
        "phone": "", "email": "demo@example.org", "name": "demo",
        "password": digest("secret1"), "passwordLevel": "1", "verificationToken": ""})
    if reply.get("statusCode") != "s000001":
        fail("the local store did not register an account: %r" % reply, run.end())

    def link():
        for path in sorted(glob.glob(os.path.join(mail_folder, "*"))):
            with open(path, encoding="utf-8", errors="replace") as mail:
                found = re.search(r"(/api/v1/user/email/activate\?token=[0-9a-f]{64})",
                                  mail.read())
            if found:
                return found.group(1)
        return None
    path = wait_for(link, STEP_TIMEOUT, run)
    if not path:
        fail("no activation mail in %s" % mail_folder, run.end())
    with urllib.request.urlopen(url + path, timeout=STEP_TIMEOUT) as page:
        if page.status != 200:
            fail("the activation link answered %d" % page.status, run.end())


def logs_in(url):
    reply, _ = request(url, "PUT", "/api/v1/user/login",
                       {"nep": "demo", "password": digest("secret1")})
    return reply.get("statusCode") == "s000002"


def start_run(script, folders, name, env, screen):
    run = Run(script, folders, name, env)
    run.started(TIMEOUT)
    main = wait_for(lambda: main_window(screen, run), TIMEOUT, run)
    if main is None:
        fail("no main window appeared", run.end())
    run.shown_at = time.monotonic()
    return run, main


def coloured_share(screen, box):
    """The share of the box's pixels (every fourth in each direction) that are clearly
    coloured: the catalogue's pictures, where the empty page is grey."""
    data = screen.grab(box)
    _, _, width, height = box
    coloured = total = 0
    for y in range(0, height, 4):
        row = y * width * 4
        for x in range(0, width, 4):
            b, g, r = data[row + x * 4:row + x * 4 + 3]
            total += 1
            if max(r, g, b) - min(r, g, b) > 40:
                coloured += 1
    return coloured / max(total, 1)


def open_store(screen, run, main):
    """Escape on the welcome dialog, then "帮助" → "素材中心"; waits for the store's page to
    be drawn and gives its box on the screen."""
    welcome = wait_for_welcome(screen, run)
    keys_to(screen, welcome[0], "Escape")
    main = main_takes_mouse(screen, run, main)
    _, left, top, width, height = main
    area = (left + STORE_AREA[0], top + STORE_AREA[1], min(STORE_AREA[2], width),
            min(STORE_AREA[3], height - STORE_AREA[1]))
    page = screen.grab(area)
    before = screen.pixels()
    screen.click(left + HELP_TITLE[0], top + HELP_TITLE[1])
    menu = wait_for(lambda: other_windows(screen, run, main), STEP_TIMEOUT, run)
    if not menu:
        fail("a click on the Help title opened no menu", run.end())
    if not window_opened(screen, run, menu[0], before):
        fail("the Help menu was not drawn", run.end())
    screen.click(left + HELP_TITLE[0] + SHOP_ENTRY[0], int(top + HELP_TITLE[1] + SHOP_ENTRY[1]))
    if not picture_changed(screen, area, page, run, TIMEOUT):
        fail("\"素材中心\" did not open the store", run.end())
    return main, area


def main():
    program, script, output_folder = arguments(["PROGRAM", "RUN_APP", "OUTPUT_FOLDER"])
    script = os.path.abspath(script)
    os.makedirs(output_folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as folders:
        home = os.path.join(folders, "home")
        os.mkdir(home)
        env = {key: value for key, value in os.environ.items()
               if not key.startswith("XDG_") and key != "ZEKRA_STORE_URL"}
        env.update({"HOME": home, "XDG_RUNTIME_DIR": os.environ.get("XDG_RUNTIME_DIR", home),
                    "BUILD_DIR": os.path.dirname(os.path.dirname(os.path.abspath(program))),
                    "QT_QPA_PLATFORM": "xcb"})
        env.pop("ZEKRA_RESOURCE_PATH", None)
        env.pop("ZEKRA_TEMPLATE_PATH", None)
        data_home = os.path.join(home, ".local", "share", "Zekra")
        screen = Screen()

        # 1: the first run starts a server with the demo catalogue.
        run, main = start_run(script, folders, "first", env, screen)
        with_url = environment_of(run.app_pid).get("ZEKRA_STORE_URL", "")
        if not re.fullmatch(r"http://127\.0\.0\.1:\d+", with_url):
            fail("ZekraApp got no local store address: %r" % with_url, run.end())
        servers = run.servers()
        if len(servers) != 1:
            fail("run-app.sh started %d store servers" % len(servers), run.end())
        for folder in ("store", "store-mail"):
            mode = os.stat(os.path.join(data_home, folder)).st_mode & 0o777
            if mode != 0o700:
                fail("the store's %s folder has mode %o" % (folder, mode), run.end())
        main, area = open_store(screen, run, main)
        # The home page's advert strip shows the demo catalogue's pictures once they are read.
        if not wait_for(lambda: coloured_share(screen, area) > 0.15, TIMEOUT, run):
            fail("the store's home showed no pictures of the demo catalogue", run.end())
        wait_settled(screen, area, run)
        save_screenshot(screen, output_folder, "zekraapp_local_store_home", area)
        register_and_activate(with_url, os.path.join(data_home, "store-mail"), run)

        # 2: closing the program ends the run and its server.
        screen.send_close_request(main[0])
        try:
            run.script.wait(timeout=60)
        except subprocess.TimeoutExpired:
            fail("run-app.sh did not end after the window was closed", run.end())
        run.end()
        left_over = [pid for pid in servers if os.path.exists("/proc/%d" % pid)]
        if left_over:
            fail("the store server still runs after the program ended: %r" % left_over)

        # 3: the second run reuses the data folder.
        run, main = start_run(script, folders, "second", env, screen)
        second_url = environment_of(run.app_pid).get("ZEKRA_STORE_URL", "")
        if not second_url or not logs_in(second_url):
            fail("the account of the first run does not log in on the second", run.end())
        servers = run.servers()
        run.end()
        if any(os.path.exists("/proc/%d" % pid) for pid in servers):
            fail("the store server outlived a stopped run")

        # 4: a server the user names is used as it is.
        named = dict(env, ZEKRA_STORE_URL="http://127.0.0.1:9")
        run, main = start_run(script, folders, "named", named, screen)
        got = environment_of(run.app_pid).get("ZEKRA_STORE_URL", "")
        started = run.servers()
        run.end()
        if got != "http://127.0.0.1:9" or started:
            fail("with ZEKRA_STORE_URL set, run-app.sh changed it to %r or started %d servers"
                 % (got, len(started)))

        # 5: two runs started together: a server each, each program with its own server.
        first = Run(script, folders, "together-1", env)
        time.sleep(0.05)  # the second run starts 50 ms after the first, as a double start does
        second = Run(script, folders, "together-2", env)
        runs = (first, second)
        for run in runs:
            run.started(TIMEOUT)
        urls, servers = [], []
        for run in runs:
            url = environment_of(run.app_pid).get("ZEKRA_STORE_URL", "")
            own = run.servers()
            if len(own) != 1:
                fail("a run started together with another started %d servers" % len(own),
                     first.end() + second.end())
            port = int(url.rsplit(":", 1)[1]) if re.fullmatch(r"http://127\.0\.0\.1:\d+", url) \
                else -1
            if port not in listening_ports(own[0]):
                fail("a program got %r, which is not its own server's address" % url,
                     first.end() + second.end())
            urls.append(url)
            servers.append(own[0])
        if urls[0] == urls[1]:
            fail("both programs got the store address %s" % urls[0], first.end() + second.end())
        for url in urls:
            if not wait_for(lambda: catalogue_answers(url), STEP_TIMEOUT, first):
                fail("the store at %s does not answer" % url, first.end() + second.end())
            if not logs_in(url):
                fail("the account does not log in at %s" % url, first.end() + second.end())
        # The first program's welcome dialog goes, then its window is closed.
        welcome = wait_for_welcome(screen, first)
        keys_to(screen, welcome[0], "Escape")
        main = wait_for(lambda: main_window(screen, first), TIMEOUT, first)
        if main is None:
            fail("the first of two programs showed no window", first.end() + second.end())
        main = main_takes_mouse(screen, first, main)
        screen.send_close_request(main[0])
        try:
            first.script.wait(timeout=60)
        except subprocess.TimeoutExpired:
            fail("run-app.sh did not end after its window was closed", first.end() + second.end())
        first.end()
        if os.path.exists("/proc/%d" % servers[0]):
            fail("the first program's server outlived it", second.end())
        if not os.path.exists("/proc/%d" % servers[1]) or not catalogue_answers(urls[1]):
            fail("quitting the first program stopped the second one's store", second.end())
        second.end()
        left = [pid for pid in servers if os.path.exists("/proc/%d" % pid)]
        if left:
            fail("store servers remain after both programs quit: %r" % left)
        logs = glob.glob(os.path.join(data_home, "store-server.*.log"))
        if logs:
            fail("the runs' server logs remain: %r" % logs)
        screen.close()
    print("local store path passed")


if __name__ == "__main__":
    main()
