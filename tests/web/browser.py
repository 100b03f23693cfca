"""The page in a real browser: Debian's chromium, headless, driven through
chromedriver, the page served from a local port. Shared by the browser tests."""

import base64
import contextlib
import io
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM_FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--disable-dev-shm-usage", "--window-size=800,600"]

# Kit key codes of the keys the screens read, as the page lists them in data-keys.
# F1 (59), the keys' help, is read on each screen that names its keys.
# With the keypad's 1 to 4; H the floor, W quick mode's speed.
ENTRANCE = {1, 2, 3, 4, 5, 15, 16, 17, 35, 37, 38, 47, 48, 50, 59, 75, 79, 80, 81}
PLAY = {1, 19, 57, 59}
PAUSE = {1, 16, 17, 18, 19, 31, 47, 57, 59}
ANY_KEY = {0}
INVESTMENT = {1, 19, 28, 57, 59}
KEPT = ENTRANCE | {19, 46}  # the entrance while a kept machine waits: R and C as well

# KeyboardEvent fields of the keys the tests press.
KEYS = {"1": ("Digit1", "1", 49), "Space": ("Space", " ", 32), "R": ("KeyR", "r", 82),
        "Escape": ("Escape", "Escape", 27), "Enter": ("Enter", "Enter", 13), "B": ("KeyB", "b", 66),
        "C": ("KeyC", "c", 67), "Q": ("KeyQ", "q", 81), "Tab": ("Tab", "Tab", 9),
        "L": ("KeyL", "l", 76), "H": ("KeyH", "h", 72)}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """python3 -m http.server over the page's folder on 127.0.0.1."""

    def __init__(self, folder, port=None, log=None):
        """With `log`, a file path: the server's request lines go there."""
        self.folder, self.port, self.process, self.log = folder, port or free_port(), None, log

    def start(self):
        err = open(self.log, "ab") if self.log else subprocess.DEVNULL
        self.process = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1", "-d", self.folder, str(self.port)],
            stdout=subprocess.DEVNULL, stderr=err)
        if self.log:
            err.close()
        deadline = time.time() + 20
        while time.time() < deadline:
            with contextlib.suppress(OSError), socket.create_connection(("127.0.0.1", self.port), timeout=1):
                return self
            time.sleep(0.1)
        raise RuntimeError("the local server did not start")

    def stop(self):
        if self.process:
            self.process.terminate()
            self.process.wait(10)
            self.process = None

    @property
    def url(self):
        return "http://127.0.0.1:%d/" % self.port


class Browser:
    def __init__(self, profile=None, phone=False, language="ja", screen=None):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="zelvane-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in CHROMIUM_FLAGS:
            options.add_argument(flag)
        options.add_argument("--user-data-dir=" + self.profile)
        # The page's language follows the browser's, as the desktop's follows the locale.
        options.add_argument("--lang=" + language)
        options.add_experimental_option("prefs", {"intl.accept_languages": language})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        # The import's question before it replaces files is answered yes,
        # unless a test answers it itself.
        options.set_capability("unhandledPromptBehavior", "accept")
        if phone:
            # A phone held upright, or held sideways with phone="sideways".
            width, height = (844, 390) if phone == "sideways" else (390, 844)
            screen = (width, height, 3.0, True)
        if screen:
            # (width, height, screen pixels per CSS pixel, touch)
            width, height, ratio, touch = screen
            options.add_experimental_option("mobileEmulation", {
                "deviceMetrics": {"width": width, "height": height, "pixelRatio": ratio, "touch": touch}})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.set_script_timeout(30)
        self.errors = []

    def quit(self):
        self.collect_console()
        self.driver.quit()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def collect_console(self):
        for entry in self.driver.get_log("browser"):
            if entry.get("level") == "SEVERE":
                self.errors.append(entry.get("message", ""))
        return self.errors

    def open(self, url):
        self.driver.get(url)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def keys_read(self):
        return self.keys_and_wait()[0]

    def key_wait(self):
        """The number of the program's wait for a key under way; 0 when it is not waiting."""
        return self.keys_and_wait()[1]

    def keys_and_wait(self):
        """The keys the screen reads and the number of its wait, read together."""
        keys, wait = self.js("var d = document.documentElement.dataset; return [d.keys, d.keyWait];")
        if keys is not None:
            keys = {int(k) for k in keys.split()} if keys else set()
        return keys, int(wait or 0)

    def wait(self, predicate, timeout=30, what="the page"):
        """`what` may be a function, asked for the message only when the time is up."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = predicate()
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError("timed out waiting for " + (what() if callable(what) else what))

    def wait_keys(self, keys, timeout=30):
        return self.wait(lambda: self.keys_read() == keys, timeout, lambda: "the keys %s (have %s)" % (
            sorted(keys), sorted(self.keys_read() or [])))

    def wait_in_play(self, timeout=30):
        """Waits until a machine is in play: its keys read, or a notice waiting for any key."""
        return self.wait(lambda: PLAY <= (self.keys_read() or set()) or self.keys_read() == ANY_KEY, timeout,
                         lambda: "a machine in play (keys %s)" % sorted(self.keys_read() or []))

    def key(self, name, hold=0.08):
        code, key, vk = KEYS[name]
        fields = {"code": code, "key": key, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk}
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(fields, type="rawKeyDown"))
        time.sleep(hold)
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(fields, type="keyUp"))

    def page_key(self, name, shift=False):
        """A key as the page's own controls take it: with its character, so
        that Enter and Space press a focused button."""
        code, key, vk = KEYS[name]
        text = {"Enter": "\r", "Space": " "}.get(name, "")
        fields = {"code": code, "key": key, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk,
                  "modifiers": 8 if shift else 0}
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(fields, type="keyDown", text=text))
        time.sleep(0.05)
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(fields, type="keyUp"))

    def ax_nodes(self):
        """The page's accessibility tree as the browser computed it: (role, name) of every node not ignored."""
        tree = self.driver.execute_cdp_cmd("Accessibility.getFullAXTree", {})
        return [(n.get("role", {}).get("value"), n.get("name", {}).get("value", ""))
                for n in tree["nodes"] if not n.get("ignored")]

    def touch_at(self, x, y, hold=0.08):
        point = [{"x": x, "y": y}]
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        time.sleep(hold)
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def touch_element(self, selector):
        rect = self.js("var e = document.querySelector(arguments[0]); if (!e) return null;"
                       "var r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height];", selector)
        assert rect, "no element " + selector
        self.touch_at(rect[0] + rect[2] / 2, rect[1] + rect[3] / 2)
        return rect

    def canvas(self):
        """The program's 640 x 480 frame, as it drew it."""
        return self.image("return ZelvaneKit.picture.toDataURL('image/png')")

    def shown(self):
        """The page's canvas: the frame at the size it is shown, in the screen's pixels."""
        return self.image("return document.getElementById('screen').toDataURL('image/png')")

    def image(self, script):
        data = self.js(script)
        return Image.open(io.BytesIO(base64.b64decode(data.split(",", 1)[1]))).convert("RGB")


def differing_pixels(a, b):
    """How many pixels of two same-sized RGB pictures differ."""
    assert a.size == b.size, (a.size, b.size)
    pa, pb = a.tobytes(), b.tobytes()
    return sum(1 for i in range(0, len(pa), 3) if pa[i:i + 3] != pb[i:i + 3])


def page_folder():
    return os.environ.get("ZELVANE_WEB_PAGE") or os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "web")
