"""Browser tests of the page in build/web (or $ZELVANE_WEB_PAGE), one per
run: browser_test.py NAME [options]. Run from CTest."""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import (ANY_KEY, ENTRANCE, INVESTMENT, KEPT, PAUSE, PLAY, Browser, Server, differing_pixels,  # noqa: E402
                     page_folder)
from PIL import Image  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def headless_entrance(frame_tool, locale=None):
    """The headless kit's entrance in a fresh data folder; in English with
    the build's catalogs in `locale`."""
    work = tempfile.mkdtemp(prefix="zelvane-frame-")
    try:
        out = os.path.join(work, "entrance.png")
        command = [frame_tool, os.path.join(work, "data"), os.path.join(SOURCE, "data"), out]
        subprocess.run(command + ([locale] if locale else []), check=True, cwd=work, timeout=120)
        return Image.open(out).convert("RGB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def play_a_machine(browser, press, tap_any):
    """From the entrance: pick machine 1, pause, abandon, and every result
    screen closed, back at the entrance. `press` presses a named key, `tap_any`
    answers a wait for any key. Returns the key sets seen on the way.

    A screen that waits for a key is answered once, and the run goes on only
    when that wait has ended: two investment prompts in a row read the same
    keys, and the keys read of late linger a little after a wait."""
    seen = []
    browser.wait_keys(ENTRANCE)
    press("1")
    paused = abandoned = False
    deadline = time.time() + 120
    while time.time() < deadline:
        keys, wait = browser.keys_and_wait()
        if not seen or seen[-1] != keys:
            seen.append(keys)
        if keys == ENTRANCE and abandoned:
            return seen
        answer = None
        if wait and keys == PAUSE:
            paused = abandoned = True
            answer = lambda: press("R")
        elif wait and keys and INVESTMENT <= keys:
            # Out of coins before the pause: another 1000 yen, and play on.
            abandoned = paused
            answer = lambda: press("Enter" if not paused else "R")
        elif wait and keys == ANY_KEY:
            answer = tap_any
        elif not wait and keys == PLAY and not paused:
            press("Space")
            browser.wait(lambda: browser.keys_read() != PLAY, 30, "the pause menu")
        if answer:
            answer()
            browser.wait(lambda: browser.key_wait() != wait, 10,
                         lambda: "the end of the wait for %s (now %s)" % (sorted(keys), sorted(browser.keys_read())))
        else:
            time.sleep(0.05)
    raise AssertionError("never back at the entrance; key sets seen: %s" % seen)


def test_entrance(args, language="ja"):
    """The page loads with no console error, draws the entrance, and its
    canvas is the headless kit's frame of the same screen."""
    expected = headless_entrance(args.frame_tool, os.path.join(args.work, "locale") if language == "en" else None)
    server = Server(page_folder()).start()
    browser = Browser(language=language)
    try:
        browser.open(server.url)
        browser.wait(lambda: browser.js("return document.documentElement.dataset.firstFrame"), 30, "a first frame")
        browser.wait_keys(ENTRANCE)
        time.sleep(0.5)
        picture = browser.canvas()
        differing = differing_pixels(picture, expected)
        if differing:
            picture.save(os.path.join(args.work, "entrance-browser-%s.png" % language))
            expected.save(os.path.join(args.work, "entrance-headless-%s.png" % language))
        print("pixels differing from the headless frame: %d of %d" % (differing, 640 * 480))
        assert differing == 0, "the canvas differs from the headless frame in %d pixels" % differing
        title = browser.js("return document.title")
        assert title == "Zelvane", title
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def test_entrance_en(args):
    """A browser that reads English gets the English entrance, the same
    picture as the headless kit's English one."""
    test_entrance(args, "en")


def test_keys(args):
    """A physical keyboard plays a machine, pauses, abandons and comes back."""
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        browser.open(server.url)
        seen = play_a_machine(browser, browser.key, lambda: browser.key("Space"))
        assert PAUSE in seen and ANY_KEY in seen, seen
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def test_touch(args):
    """On a phone held upright, touch alone plays a machine, pauses, abandons
    and comes back; the keys are large enough and labelled as the screens name them, with ? for the
    keys' help beside them."""
    server = Server(page_folder()).start()
    browser = Browser(phone=True)
    labels = {"1": "1", "Space": "SPACE", "R": "R", "Enter": "ENTER"}
    try:
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        size = browser.js("return [window.innerWidth, window.innerHeight]")
        assert size == [390, 844], size
        buttons = browser.wait(lambda: browser.js(
            "return Array.prototype.map.call(document.querySelectorAll('#pad button'), function (b) {"
            "  var r = b.getBoundingClientRect(); return [b.textContent, r.width, r.height, r.top, r.right]; })"),
            10, "the touch keys")
        assert sorted(b[0] for b in buttons) == sorted(["1", "2", "3", "4", "K", "M", "Q", "TAB", "B", "V", "L", "ESC",
                                                        "H", "?"]), buttons
        canvas = browser.js("var r = document.getElementById('screen').getBoundingClientRect();"
                            "return [r.left, r.top, r.width, r.height];")
        for label, width, height, top, right in buttons:
            assert width >= 44 and height >= 44, (label, width, height)
            assert top >= canvas[1] + canvas[3] and right <= 390, (label, top, right, canvas)
        browser.driver.save_screenshot(os.path.join(args.work, "phone.png"))

        def press(name):
            browser.touch_element('#pad button[data-key="%s"]' % labels[name])

        def tap_picture():
            browser.touch_at(canvas[0] + canvas[2] / 2, canvas[1] + canvas[3] / 2)

        started = time.time()
        seen = play_a_machine(browser, press, tap_picture)
        print("played by touch in %.1f s; key sets seen: %s" % (time.time() - started, seen))
        assert PAUSE in seen and ANY_KEY in seen, seen
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def test_touch_sideways(args):
    """On a phone held sideways the keys stand beside the picture, large
    enough and inside the screen, and a touch on them starts a machine; ?
    is there in play too, and sends F1."""
    server = Server(page_folder()).start()
    browser = Browser(phone="sideways")
    try:
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        size = browser.js("return [window.innerWidth, window.innerHeight]")
        assert size == [844, 390], size
        canvas = browser.js("var r = document.getElementById('screen').getBoundingClientRect();"
                            "return [r.left, r.top, r.right, r.bottom];")
        assert canvas[0] >= 0 and canvas[1] >= 0 and canvas[3] <= 390, canvas
        buttons = browser.wait(lambda: browser.js(
            "return Array.prototype.map.call(document.querySelectorAll('#pad button'), function (b) {"
            "  var r = b.getBoundingClientRect(); return [b.textContent, r.width, r.height, r.left, r.top,"
            "  r.right, r.bottom]; })"), 10, "the touch keys")
        assert len(buttons) == 14, buttons
        for label, width, height, left, top, right, bottom in buttons:
            assert width >= 44 and height >= 44, (label, width, height)
            assert left >= canvas[2] and right <= 844 and top >= 0 and bottom <= 390, (label, left, top, canvas)
        browser.driver.save_screenshot(os.path.join(args.work, "phone-sideways.png"))
        browser.touch_element('#pad button[data-key="1"]')
        browser.wait_in_play()
        # ? is F1, the keys' help, on every screen.
        assert browser.js("return !!document.querySelector('#pad button[data-key=\"?\"]')"), "no ? key in play"
        browser.js("window.pressed = []; var press = ZelvaneKit.press;"
                   "ZelvaneKit.press = function (source, code) { pressed.push(code); return press(source, code); };")
        browser.touch_element('#pad button[data-key="?"]')
        assert browser.js("return window.pressed") == [59], browser.js("return window.pressed")
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


# Screens the page is laid out for: width, height (CSS pixels), screen pixels per CSS pixel, touch.
SCREENS = [(390, 844, 3, True), (844, 390, 3, True), (768, 1024, 2, True), (1180, 820, 2, True),
           (1366, 768, 1, False), (1920, 1080, 1, False)]
PAGE_LAYOUT = """
    var rect = function (e) { var r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    var canvas = document.getElementById('screen'), pad = document.getElementById('pad');
    var turn = document.getElementById('turn');
    return {size: [innerWidth, innerHeight], ratio: devicePixelRatio, canvas: rect(canvas),
            pixels: [canvas.width, canvas.height], pad: pad.hidden ? null : rect(pad),
            keys: Array.prototype.map.call(pad.querySelectorAll('button'), function (b) {
              return [b.textContent].concat(rect(b)); }),
            turn: turn.hidden ? null : [turn.textContent].concat(rect(turn))};"""


def inside(box, width, height):
    return box[0] >= 0 and box[1] >= 0 and box[2] <= width + 0.01 and box[3] <= height + 0.01


def overlap(a, b):
    return a[0] < b[2] - 0.01 and b[0] < a[2] - 0.01 and a[1] < b[3] - 0.01 and b[1] < a[3] - 0.01


def test_screens(args):
    """On a phone and a tablet either way up, a laptop and a desktop: the picture lies inside the
    screen and clear of the keys, drawn at the screen's own pixels, as large as the room beside or
    below the keys allows: a whole multiple of 640 x 480 only where it covers at least four fifths of
    the largest picture that fits, else the largest. The keys lie inside the screen, at least 44 px
    and larger on a tablet; an upright phone, and only it, is told to turn the screen sideways."""
    server = Server(page_folder()).start()
    try:
        for width, height, ratio, touch in SCREENS:
            name = "%dx%d" % (width, height)
            browser = Browser(screen=(width, height, ratio, touch))
            try:
                browser.open(server.url)
                browser.wait_keys(ENTRANCE)
                time.sleep(0.5)
                at = browser.js(PAGE_LAYOUT)
                browser.driver.save_screenshot(os.path.join(args.work, "screen-%s.png" % name))
                print("%s: %s" % (name, at))
                assert at["size"] == [width, height] and at["ratio"] == ratio, (name, at)
                canvas, pixels = at["canvas"], at["pixels"]
                assert inside(canvas, width, height), (name, canvas)
                # Drawn at the screen's pixels: the browser stretches nothing.
                shown_width, shown_height = canvas[2] - canvas[0], canvas[3] - canvas[1]
                assert abs(shown_width * ratio - pixels[0]) < 0.5 and abs(shown_height * ratio - pixels[1]) < 0.5, (
                    name, canvas, pixels)
                assert abs(pixels[0] * 3 - pixels[1] * 4) <= 4, (name, pixels)
                # The room the keys leave: beside them or above them.
                room = [width, height]
                if touch:
                    pad = at["pad"]
                    assert pad, name
                    if pad[0] >= canvas[2]:
                        room = [pad[0], height]
                    else:
                        assert pad[1] >= canvas[3], (name, pad, canvas)
                        room = [width, pad[1]]
                fits = min(room[0] / 640, room[1] / 480) * ratio
                scale = pixels[0] / 640
                assert scale <= fits + 1e-6, (name, scale, fits)
                if pixels[0] % 640 == 0 and pixels[1] % 480 == 0:
                    assert scale + 1 > fits and scale * scale >= 0.8 * fits * fits * 0.95, (name, scale, fits)
                else:
                    # As large as the room allows, but for the page's margins (8 px each side).
                    assert scale >= min((room[0] - 16) / 640, (room[1] - 16) / 480) * ratio - 1e-6, (name, scale, fits)
                    assert int(scale) ** 2 < 0.8 * scale * scale, (name, "a whole multiple was near enough", scale)
                if touch:
                    keys = at["keys"]
                    assert len(keys) == 14 and "?" in [k[0] for k in keys], (name, keys)
                    for label, left, top, right, bottom in keys:
                        assert right - left >= 44 and bottom - top >= 44, (name, label, right - left)
                        assert inside([left, top, right, bottom], width, height), (name, label, left, top)
                        assert not overlap([left, top, right, bottom], canvas), (name, label, canvas)
                        if min(width, height) >= 700:
                            assert right - left >= 60, (name, "keys as small as a phone's", label, right - left)
                else:
                    assert not at["keys"] or at["pad"] is None, (name, at["keys"])
                turn = at["turn"]
                if (width, height) == (390, 844):
                    assert turn and turn[0] and inside(turn[1:], width, height), (name, turn)
                    assert not overlap(turn[1:], canvas), (name, turn, canvas)
                    assert all(not overlap(turn[1:], k[1:]) for k in at["keys"]), (name, turn)
                else:
                    assert turn is None, (name, turn)
                # A whole multiple is the frame's pixels, each drawn as a square of them.
                if pixels[0] % 640 == 0:
                    whole = pixels[0] // 640
                    expected = browser.canvas().resize((pixels[0], pixels[1]), Image.NEAREST)
                    assert differing_pixels(browser.shown(), expected) == 0, (name, "not pixel for pixel", whole)
            finally:
                browser.quit()
            assert not browser.errors, "console errors: %s" % browser.errors
    finally:
        server.stop()


def page_texts(browser):
    return browser.js("""return {language: document.documentElement.dataset.language,
        lang: document.documentElement.lang, exportFiles: document.getElementById('export').textContent,
        importFiles: document.getElementById('import').textContent,
        turn: document.getElementById('turn').textContent};""")


def test_language(args):
    """The page's own texts are in the game's language, from its catalogs: Japanese as the game
    starts in a Japanese browser, English after L, on the line under the keys and in the
    closed hall; the language chosen is the page's at the next entrance too."""
    server = Server(page_folder()).start()
    browser = Browser(phone=True, language="ja")
    try:
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        texts = page_texts(browser)
        assert texts == {"language": "ja", "lang": "ja", "exportFiles": "財布・収支表・台のファイルを書き出す",
                         "importFiles": "ファイルを読み込む", "turn": "横向きにすると画面が大きくなります"}, texts
        before = browser.canvas()
        browser.touch_element('#pad button[data-key="L"]')
        browser.wait(lambda: page_texts(browser)["language"] == "en", 30, "the page in English")
        # The game's picture changed language with it.
        browser.wait(lambda: differing_pixels(browser.canvas(), before) > 0, 30, "the entrance in English")
        texts = page_texts(browser)
        assert texts == {"language": "en", "lang": "en", "exportFiles": "Export the wallet, book and machine files",
                         "importFiles": "Import files", "turn": "Turn the screen sideways for a larger picture"}, texts
        # ESC on the pad asks once more: two taps.
        browser.touch_element('#pad button[data-key="ESC"]')
        browser.touch_element('#pad button[data-key="ESC"]')
        browser.wait(lambda: browser.js("return !document.getElementById('notice').hidden"), 30, "the closed hall")
        notice = browser.js("return [document.getElementById('notice-line').textContent,"
                            "document.getElementById('notice-button').textContent]")
        assert notice == ["You have left the hall.", "Enter again"], notice
        browser.js("document.getElementById('notice-button').click()")
        browser.wait_keys(ENTRANCE)
        assert page_texts(browser)["language"] == "en"
        browser.key("L")
        browser.wait(lambda: page_texts(browser)["language"] == "ja", 30, "the page in Japanese again")
        assert page_texts(browser)["exportFiles"] == "財布・収支表・台のファイルを書き出す"
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def read_files(browser):
    """The player's files as the game sees them: name -> text (Latin-1, byte for byte)."""
    return browser.js("""
        var folder = ZelvaneKit.home + '/.local/share/zelvane/data', files = {};
        FS.readdir(folder).forEach(function (name) {
          if (/\\.(txt|csv)$/.test(name))
            files[name] = Array.prototype.map.call(FS.readFile(folder + '/' + name),
                                                   function (b) { return String.fromCharCode(b); }).join('');
        });
        return files;""")


def test_reload(args):
    """What the game saved is there after a reload; ESC shows the closed hall,
    whose one button enters again."""
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        browser.open(server.url)
        before = read_files(browser) if browser.wait_keys(ENTRANCE) else None
        play_a_machine(browser, browser.key, lambda: browser.key("Space"))
        saved = read_files(browser)
        assert saved.get("money.txt") and saved["money.txt"] != before.get("money.txt"), (before, saved)
        assert len(saved.get("book.csv", "").splitlines()) == 2, saved.get("book.csv")
        # Shift-JIS as Windows writes it, as on the desktop, so the files carry over.
        wallet = saved["money.txt"].encode("latin-1").decode("cp932")
        assert wallet.startswith("現資金(千円単位)\r\n"), wallet
        entrance = browser.canvas()
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        time.sleep(0.5)
        reloaded = read_files(browser)
        assert reloaded == saved, (saved, reloaded)
        assert differing_pixels(browser.canvas(), entrance) == 0, "the entrance after the reload differs"
        close_hall(browser)
        assert browser.js("return document.getElementById('notice-button').hidden") is False
        browser.js("document.getElementById('notice-button').click()")
        browser.wait_keys(ENTRANCE)
        assert read_files(browser) == saved
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def test_replaced_file(args):
    """A file replaced by a rename and then removed is gone for the game: its
    name finds neither the new file nor the one the rename replaced."""
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        found = browser.js("""
            var folder = ZelvaneKit.home + '/.local/share/zelvane/data', path = folder + '/replaced.check';
            var found = [];
            FS.writeFile(path, 'first');
            ['second', 'third'].forEach(function (text, i) {
              FS.writeFile(folder + '/replaced.new' + i, text);
              FS.rename(folder + '/replaced.new' + i, path);
              found.push(FS.readFile(path, {encoding: 'utf8'}));
            });
            FS.unlink(path);
            found.push(FS.analyzePath(path).exists);
            try { FS.lstat(path); found.push('still there'); } catch (e) { found.push(e.errno === 44); }
            return found;""")
        assert found == ["second", "third", False, True], found
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def kept_games(browser):
    """The games of the machine kept in the browser's storage; None when none is kept."""
    kept = read_files(browser).get("kept_machine.txt")
    if kept is None:
        return None
    assert kept.startswith("Zelvane kept machine 1\r\n"), kept[:80]
    return int(re.search(r"\r\ngames (\d+)\r\n", kept).group(1))


def start_a_quick_machine(browser):
    """Machine 1 in quick mode from the entrance, played until it has been kept with some games."""
    browser.wait_keys(ENTRANCE)
    browser.key("Q")
    browser.key("1")
    browser.wait_in_play()
    return browser.wait(lambda: (kept_games(browser) or 0) > 0, 30, "a kept machine with games played")


def settle_with_escape(browser):
    """ESC in play: the reveal and the settlement each wait for a key, then the hall closes."""
    browser.key("Escape")
    deadline = time.time() + 30
    while browser.js("return document.getElementById('notice').hidden") and time.time() < deadline:
        keys, wait = browser.keys_and_wait()
        if wait and keys == ANY_KEY:
            browser.key("Space")
            browser.wait(lambda: browser.key_wait() != wait, 30, "the end of a result screen")
        time.sleep(0.05)
    assert not browser.js("return document.getElementById('notice').hidden"), "the hall did not close"


def kill_browser(browser):
    """kill -9 of the browser the test started (the driver's child), as a crash ends it: no page event runs."""
    driver = browser.driver.service.process.pid
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            continue
        if parent == driver:
            os.kill(int(entry), signal.SIGKILL)
    try:
        browser.driver.quit()
    except Exception:  # the browser is gone; the driver may say so
        pass


def continue_and_leave(browser, games_before):
    """At the entrance that offers a kept machine: C brings it back, play goes
    on from its games, and ESC settles it once."""
    browser.wait_keys(KEPT)
    browser.js("window.keysSeen = []; var told = Module.onKeysRead;"
               "Module.onKeysRead = function (keys) { keysSeen.push(keys.slice()); if (told) told(keys); };")
    browser.key("C")
    browser.wait_in_play()
    # The keys follow the screen: none of the entrance's stay beside the machine's.
    time.sleep(1.0)
    seen = browser.js("return window.keysSeen")
    mixed = [keys for keys in seen if 57 in keys and set(keys) & {47, 38, 37, 50}]
    assert not mixed, "the entrance's keys beside the machine's: %s" % seen
    browser.wait(lambda: (kept_games(browser) or 0) > games_before, 30, "play going on from the kept machine")
    settle_with_escape(browser)
    files = read_files(browser)
    assert "kept_machine.txt" not in files, "the settled machine is still kept"
    assert len(files.get("book.csv", "").splitlines()) == 2, files.get("book.csv")


def test_reload_machine(args):
    """A reload in the middle of a machine offers it at the next visit; C goes on with it."""
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        browser.open(server.url)
        games = start_a_quick_machine(browser)
        browser.open(server.url)
        continue_and_leave(browser, games)
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def test_closed_tab(args):
    """A tab closed in the middle of a machine: the page opened again offers it."""
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        browser.open(server.url)
        games = start_a_quick_machine(browser)
        first = browser.driver.current_window_handle
        browser.driver.switch_to.new_window("tab")
        second = browser.driver.current_window_handle
        browser.driver.switch_to.window(first)
        browser.driver.close()
        browser.driver.switch_to.window(second)
        browser.open(server.url)
        continue_and_leave(browser, games)
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def test_hidden_tab(args):
    """A tab that goes out of sight keeps its machine at once, without a frame
    (a hidden tab draws none): 300 ms later the browser is killed, and the
    machine offered at the next visit is the one the page had."""
    profile = tempfile.mkdtemp(prefix="zelvane-chromium-")
    server = Server(page_folder()).start()
    again = None
    try:
        browser = Browser(profile=profile)
        browser.open(server.url)
        start_a_quick_machine(browser)
        # Frames as a hidden tab has them once it is hidden: none, not even
        # one asked for before; and every keep of the machine noted.
        browser.js("""
            window.framesShown = true;
            var frame = window.requestAnimationFrame.bind(window);
            window.requestAnimationFrame = function (f) { return frame(function (t) { if (window.framesShown) f(t); }); };
            window.keptAt = [];
            var rename = FS.rename;
            FS.rename = function (from, to) {
              if (/kept_machine\.txt$/.test(to)) window.keptAt.push(performance.now());
              return rename.apply(FS, arguments);
            };""")
        time.sleep(0.3)
        browser.js("""
            window.framesShown = false;
            Object.defineProperty(document, 'hidden', {configurable: true, get: function () { return true; }});
            Object.defineProperty(document, 'visibilityState', {configurable: true, get: function () { return 'hidden'; }});
            window.hiddenAt = performance.now();
            document.dispatchEvent(new Event('visibilitychange'));""")
        time.sleep(0.3)
        kept = browser.js("return window.keptAt.filter(function (t) { return t >= window.hiddenAt; }).length")
        assert kept >= 1, "nothing was kept within 300 ms of hiding the tab"
        games = kept_games(browser)
        time.sleep(0.2)
        assert kept_games(browser) == games, "the hidden tab played on"
        kill_browser(browser)

        again = Browser(profile=profile)
        again.open(server.url)
        again.wait_keys(KEPT)
        assert kept_games(again) == games, (games, kept_games(again))
    finally:
        if again:
            again.quit()
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)


def test_kept_import(args):
    """The import of kept_machine.txt reads it as the game does: one whose
    machine the book holds as settled, or one that is no whole save, is
    refused with one line; the game's own is taken and offered."""
    work = tempfile.mkdtemp(prefix="zelvane-kept-import-")
    server = Server(page_folder()).start()
    browser = fresh = None
    try:
        browser = Browser()
        browser.open(server.url)
        start_a_quick_machine(browser)
        old = read_files(browser)["kept_machine.txt"].encode("latin-1")
        kept = os.path.join(work, "kept_machine.txt")
        with open(kept, "wb") as out:
            out.write(old)
        settle_with_escape(browser)
        book = read_files(browser)["book.csv"]
        assert len(book.splitlines()) == 2, book
        identity = book.splitlines()[1].rsplit(",", 1)[1]
        assert re.fullmatch(r"\d{14}-[0-9a-f]{8}", identity), book
        # The settled machine, put back: refused, nothing changed.
        set_import_files(browser, [kept])
        line = browser.wait(lambda: files_line(browser), 30, "the line about the settled machine")
        assert "kept_machine.txt" in line and "精算済み" in line, line
        assert "kept_machine.txt" not in read_files(browser)
        browser.quit()
        assert not browser.errors, "console errors: %s" % browser.errors
        browser = None

        fresh = Browser()
        fresh.open(server.url)
        fresh.wait_keys(ENTRANCE)
        close_hall(fresh)
        fresh.js("window.confirm = function () { return true; }")
        # The same file with a value changed under its checksum: no save of ours.
        damaged = os.path.join(work, "damaged", "kept_machine.txt")
        os.makedirs(os.path.dirname(damaged))
        with open(damaged, "wb") as out:
            out.write(old.replace(b"\r\ncoins ", b"\r\ncoins 9"))
        set_import_files(fresh, [damaged])
        line = fresh.wait(lambda: files_line(fresh), 30, "the line about the damaged file")
        assert "kept_machine.txt" in line and "正しいファイルではありません" in line, line
        assert "kept_machine.txt" not in read_files(fresh)
        # The game's own, on a book that does not hold it: taken, and offered.
        fresh.js("document.getElementById('files-line').textContent = ''")
        set_import_files(fresh, [kept])
        line = fresh.wait(lambda: files_line(fresh), 30, "the import")
        assert line.startswith("読み込みました"), line
        fresh.js("document.getElementById('notice-button').click()")
        fresh.wait_keys(KEPT)
        # With that one waiting, another import of it asks first; no is no.
        close_hall(fresh)
        fresh.js("window.asked = []; window.confirm = function (line) { window.asked.push(line); return false; }")
        fresh.js("document.getElementById('files-line').textContent = ''")
        set_import_files(fresh, [kept])
        line = fresh.wait(lambda: files_line(fresh), 30, "the question's answer")
        asked = fresh.js("return window.asked")
        assert len(asked) == 1 and "kept_machine.txt" in asked[0], asked
        assert line.startswith("読み込みをやめました"), line
    finally:
        if browser:
            browser.quit()
        if fresh:
            fresh.quit()
        server.stop()
        shutil.rmtree(work, ignore_errors=True)
    assert not fresh.errors, "console errors: %s" % fresh.errors


WALLET_LABELS = ["現資金(千円単位)", "ゲームオーバー回数", "貸出枚数/千円", "交換率(50→等価、60→6枚交換)", "日数",
                 "過去最高日数", "過去最高資金残高", "過去最高瞬間獲得枚数", "過去最高瞬間差枚"]


def test_wallet_import_while_kept(args):
    """A wallet imported while a kept machine waits is the wallet the machine
    is settled into: R at the entrance books it over the imported funds, and
    the wallet and the book's last row agree, not the funds it was kept with."""
    work = tempfile.mkdtemp(prefix="zelvane-wallet-import-")
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        browser.open(server.url)
        start_a_quick_machine(browser)
        browser.open(server.url)  # a reload: the machine waits at the entrance
        browser.wait_keys(KEPT)
        close_hall(browser)
        browser.js("window.confirm = function () { return true; }")
        wallet = os.path.join(work, "money.txt")
        values = [500, 0, 47, 60, 3, 3, 500, 0, 0]
        with open(wallet, "wb") as out:
            out.write(b"".join(label.encode("cp932") + b"\r\n" + str(value).encode() + b"\r\n"
                               for label, value in zip(WALLET_LABELS, values)))
        set_import_files(browser, [wallet])
        line = browser.wait(lambda: files_line(browser), 30, "the import")
        assert line.startswith("読み込みました"), line
        browser.js("document.getElementById('notice-button').click()")
        browser.wait_keys(KEPT)
        browser.key("R")
        deadline = time.time() + 60
        while time.time() < deadline:
            keys, wait = browser.keys_and_wait()
            if keys == ENTRANCE:
                break
            if wait and keys == ANY_KEY:
                browser.key("Space")
                browser.wait(lambda: browser.key_wait() != wait, 30, "the end of a result screen")
            time.sleep(0.05)
        browser.wait_keys(ENTRANCE)
        files = read_files(browser)
        funds = int(files["money.txt"].split("\r\n")[1])
        last = files["book.csv"].splitlines()[-1].split(",")
        assert int(last[12]) == funds, (last, funds)
        # The machine cost a few thousand yen at most: the funds are the imported 500's, not the 30 it was kept with.
        assert 450 < funds < 600, funds
    finally:
        browser.quit()
        server.stop()
        shutil.rmtree(work, ignore_errors=True)
    assert not browser.errors, "console errors: %s" % browser.errors


def test_floor_tap(args):
    """On the floor a tap on a row takes the cursor there: a tap on the fifth
    row, then ENTER, sits at machine 5 (the kept machine says which)."""
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        browser.key("H")
        browser.wait(lambda: 200 in (browser.keys_read() or set()), 30, "the floor's keys")
        box = browser.js("var r = document.getElementById('screen').getBoundingClientRect();"
                         "return [r.left, r.top, r.width, r.height];")
        x = box[0] + 100.5 * box[2] / 640
        y = box[1] + (44 + 4 * 20 + 5.5) * box[3] / 480
        for kind in ("mousePressed", "mouseReleased"):
            browser.driver.execute_cdp_cmd("Input.dispatchMouseEvent",
                                           {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})
            time.sleep(0.1)
        time.sleep(0.5)
        browser.key("Enter")
        browser.wait_in_play()
        kept = browser.wait(lambda: read_files(browser).get("kept_machine.txt"), 30, "the kept machine")
        assert "\r\nfloor-machine 5 " in kept, kept[:300]
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def test_second_tab(args):
    """A second tab on the same data shows one line and plays nothing; once
    the first tab has closed it offers to play here, and does."""
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        first = browser.driver.current_window_handle
        browser.driver.switch_to.new_window("tab")
        browser.open(server.url)
        browser.wait(lambda: browser.js("return !document.getElementById('notice').hidden"), 30, "the refusal")
        line = browser.js("return document.getElementById('notice-line').textContent")
        assert "別のタブ" in line or "another tab" in line, line
        assert browser.js("return document.getElementById('notice-button').hidden") is True
        assert browser.keys_read() is None, "the second tab reads keys"
        # Once the first tab has closed, the second offers to play here.
        second = browser.driver.current_window_handle
        browser.driver.switch_to.window(first)
        browser.driver.close()
        browser.driver.switch_to.window(second)
        browser.wait(lambda: browser.js("return !document.getElementById('notice-button').hidden"), 10,
                     "the offer to play here")
        offer = browser.js("return [document.getElementById('notice-line').textContent,"
                           "document.getElementById('notice-button').textContent]")
        assert offer == ["別のタブが閉じました。このタブで遊べます。", "このタブで遊ぶ"], offer
        browser.js("document.getElementById('notice-button').click()")
        browser.wait_keys(ENTRANCE)
        browser.key("1")
        browser.wait_in_play()
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def test_offline(args):
    """Once visited, the page plays with the server stopped."""
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        browser.wait(lambda: browser.js("return !!navigator.serviceWorker.controller"), 30, "the offline copy")
        server.stop()
        browser.driver.refresh()
        browser.wait_keys(ENTRANCE)
        browser.key("1")
        browser.wait_in_play()
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def close_hall(browser):
    browser.key("Escape")
    browser.wait(lambda: browser.js("return !document.getElementById('notice').hidden"), 30, "the closed hall")


def set_import_files(browser, paths):
    document = browser.driver.execute_cdp_cmd("DOM.getDocument", {})
    node = browser.driver.execute_cdp_cmd("DOM.querySelector", {"nodeId": document["root"]["nodeId"],
                                                                "selector": "#import-input"})
    browser.driver.execute_cdp_cmd("DOM.setFileInputFiles", {"nodeId": node["nodeId"], "files": paths})


def files_line(browser):
    return browser.js("return document.getElementById('files-line').textContent")


def test_export(args):
    """An export loaded into a fresh browser profile gives the same wallet and
    book; a file that is not what its name claims changes nothing."""
    downloads = tempfile.mkdtemp(prefix="zelvane-downloads-")
    server = Server(page_folder()).start()
    try:
        browser = Browser()
        try:
            browser.open(server.url)
            play_a_machine(browser, browser.key, lambda: browser.key("Space"))
            saved = read_files(browser)
            entrance = browser.canvas()
            close_hall(browser)
            browser.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow",
                                                                           "downloadPath": downloads})
            browser.js("document.getElementById('export').click()")
            archive = browser.wait(lambda: [f for f in os.listdir(downloads) if f.endswith(".zip")], 20,
                                   "the download")[0]
        finally:
            browser.quit()
        assert not browser.errors, "console errors: %s" % browser.errors

        fresh = Browser()
        try:
            fresh.open(server.url)
            fresh.wait_keys(ENTRANCE)
            untouched = read_files(fresh)
            close_hall(fresh)
            # A picture named as the wallet: one line, and nothing changed.
            bad = os.path.join(downloads, "money.txt")
            shutil.copy(os.path.join(SOURCE, "data", "nasi1.png"), bad)
            set_import_files(fresh, [bad])
            line = fresh.wait(lambda: files_line(fresh), 30, "the line about the bad file")
            assert "money.txt" in line and "\n" not in line, line
            fresh.js("document.getElementById('notice-button').click()")
            fresh.wait_keys(ENTRANCE)
            assert read_files(fresh) == untouched
            close_hall(fresh)
            # The fresh profile has its own wallet and book, so the import asks
            # before it replaces them. The question is answered in the page: a
            # real dialog that opens while a script of the test runs ends that
            # script with an error, whatever the driver is told to do with it.
            fresh.js("window.asked = []; window.confirm = function (line) { window.asked.push(line); return true; }")
            set_import_files(fresh, [os.path.join(downloads, archive)])
            fresh.wait(lambda: files_line(fresh), 30, "the import")
            asked = fresh.js("return window.asked")
            assert len(asked) == 1 and "money.txt" in asked[0], asked
            fresh.js("document.getElementById('notice-button').click()")
            fresh.wait_keys(ENTRANCE)
            time.sleep(0.5)
            imported = read_files(fresh)
            for name in ("money.txt", "book.csv"):
                assert imported.get(name) == saved.get(name), (name, saved.get(name), imported.get(name))
            assert differing_pixels(fresh.canvas(), entrance) == 0, "the entrance differs after the import"
        finally:
            fresh.quit()
        assert not fresh.errors, "console errors: %s" % fresh.errors
    finally:
        server.stop()
        shutil.rmtree(downloads, ignore_errors=True)


def machine_file(path, first=123):
    """A machine file of the labelled format, ASCII labels."""
    with open(path, "wb") as out:
        for i in range(50):
            out.write(b"L\r\n%d\r\n" % (first + i))


def test_two_tab_import(args):
    """Tab A left the hall, tab B played three machines; A's import waits for
    B (one line, nothing written), and B's play is all in storage once B has
    closed. A later import of A replaces only its own file, over B's play."""
    work = tempfile.mkdtemp(prefix="zelvane-import-")
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        table = os.path.join(work, "settei_dai1.txt")
        machine_file(table)
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        tab_a = browser.driver.current_window_handle
        close_hall(browser)
        browser.driver.switch_to.new_window("tab")
        tab_b = browser.driver.current_window_handle
        browser.open(server.url)
        for _ in range(3):
            play_a_machine(browser, browser.key, lambda: browser.key("Space"))
        played = read_files(browser)
        assert len(played["book.csv"].splitlines()) == 4, played["book.csv"]

        browser.driver.switch_to.window(tab_a)
        set_import_files(browser, [table])
        line = browser.wait(lambda: files_line(browser), 30, "the line about the other tab")
        assert "別のタブ" in line or "another tab" in line, line

        browser.driver.switch_to.window(tab_b)
        close_hall(browser)
        browser.driver.close()
        browser.driver.switch_to.window(tab_a)
        browser.driver.switch_to.new_window("tab")
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        time.sleep(0.5)
        stored = read_files(browser)
        for name in ("money.txt", "book.csv"):
            assert stored.get(name) == played.get(name), (name, played.get(name), stored.get(name))
        close_hall(browser)
        tab_c = browser.driver.current_window_handle

        # Now nobody plays: A's import goes in, over the files as B left them.
        browser.driver.switch_to.window(tab_a)
        browser.js("document.getElementById('files-line').textContent = ''")
        browser.js("window.asked = []; window.confirm = function (line) { window.asked.push(line); return true; }")
        set_import_files(browser, [table])
        line = browser.wait(lambda: files_line(browser), 30, "the import")
        assert "別のタブ" not in line and "another tab" not in line, line
        asked = browser.js("return window.asked")
        assert asked == [] or all("settei_dai1.txt" in question for question in asked), asked
        browser.driver.switch_to.window(tab_c)
        browser.js("document.getElementById('notice-button').click()")
        browser.wait_keys(ENTRANCE)
        time.sleep(0.5)
        after = read_files(browser)
        for name in ("money.txt", "book.csv"):
            assert after.get(name) == played.get(name), (name, played.get(name), after.get(name))
        assert after.get("settei_dai1.txt", "").startswith("L\r\n123\r\n"), after.get("settei_dai1.txt")
    finally:
        browser.quit()
        server.stop()
        shutil.rmtree(work, ignore_errors=True)
    assert not browser.errors, "console errors: %s" % browser.errors


def stored_zip(entries):
    """A ZIP archive of stored entries: [(name, bytes)]."""
    import io
    import zipfile
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as archive:
        for name, data in entries:
            archive.writestr(zipfile.ZipInfo(name), data)
    return buffer.getvalue()


def misdeclared_zip(name, data, method):
    """An archive of one entry whose central record declares one byte more unpacked than it holds."""
    import io
    import struct
    import zipfile
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as archive:
        archive.writestr(zipfile.ZipInfo(name), data, compress_type=method)
    bytes_ = bytearray(buffer.getvalue())
    at = bytes_.rfind(b"PK\x01\x02")
    struct.pack_into("<I", bytes_, at + 24, len(data) + 1)
    return bytes(bytes_)


def test_hostile_archives(args):
    """Traversal names, absolute names, folders, the same name twice and
    files past their bound are refused with one line each, before anything
    is written; the player's files stay as they were."""
    work = tempfile.mkdtemp(prefix="zelvane-hostile-")
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        table = os.path.join(work, "table.txt")
        machine_file(table)
        with open(table, "rb") as data:
            good = data.read()
        cases = [
            ("a name climbing out", stored_zip([("../../money.txt", good)]), "money.txt"),
            ("an absolute name", stored_zip([("/etc/settei1.txt", good)]), "settei1.txt"),
            ("a name in a folder", stored_zip([("data/settei1.txt", good)]), "settei1.txt"),
            ("the same name twice", stored_zip([("settei1.txt", good), ("settei1.txt", good)]), "settei1.txt"),
            ("a stored entry of another size than declared", misdeclared_zip("settei1.txt", good, 0), "settei1.txt"),
            ("a deflated entry of another size than declared", misdeclared_zip("settei3.txt", good, 8), "settei3.txt"),
            ("a machine file past 16 MB", stored_zip([("settei2.txt", good + b"0" * (17 << 20))]), "settei2.txt"),
            ("a book past 16 MB of junk", stored_zip([("book.csv", (
                "time,day,type,type_name,setting,games,big,reg,grapes,money_in,coins_end,money_out,funds_after,"
                "lend_rate,exchange_rate,end,quick_mode,setting_display\n").encode() + b"x,y\n" * (9 << 20))]),
             "book.csv"),
        ]
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        before = read_files(browser)
        close_hall(browser)
        browser.js("window.asked = []; window.confirm = function (line) { window.asked.push(line); return true; }")
        for name, archive, shown in cases:
            path = os.path.join(work, "hostile.zip")
            with open(path, "wb") as out:
                out.write(archive)
            browser.js("document.getElementById('files-line').textContent = ''")
            set_import_files(browser, [path])
            line = browser.wait(lambda: files_line(browser), 30, "the line about " + name)
            assert shown in line and "\n" not in line, (name, line)
            assert "読み込みました" not in line and "Imported" not in line, (name, line)
        # A wallet past its bound, not a ZIP: refused by its size alone.
        big = os.path.join(work, "money.txt")
        with open(big, "wb") as out:
            out.truncate(20 << 20)
        browser.js("document.getElementById('files-line').textContent = ''")
        set_import_files(browser, [big])
        line = browser.wait(lambda: files_line(browser), 30, "the line about the big wallet")
        assert "money.txt" in line, line
        assert browser.js("return window.asked") == [], "a question came before a refusal"
        browser.js("document.getElementById('notice-button').click()")
        browser.wait_keys(ENTRANCE)
        time.sleep(0.5)
        assert read_files(browser) == before
    finally:
        browser.quit()
        server.stop()
        shutil.rmtree(work, ignore_errors=True)
    assert not browser.errors, "console errors: %s" % browser.errors


def all_big_table():
    """A machine file of the labelled format in which every game is a single BIG."""
    lines = []
    for block in range(8):
        for _ in range(6):
            lines += ["L", "65536" if block == 0 else "0"]
    lines += ["L", "270", "L", "10"]
    return "\r\n".join(lines) + "\r\n"


def test_closed_hall_keys(args):
    """In the closed hall the keyboard is the page's: the focus starts on
    "Enter again", Tab moves it to the files' buttons and back with Shift,
    and Enter or Space presses the focused button."""
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        close_hall(browser)
        focused = lambda: browser.js("return document.activeElement && document.activeElement.id")
        assert focused() == "notice-button", focused()
        browser.page_key("Tab")
        assert browser.wait(lambda: focused() == "export", 5, "the focus on export")
        browser.page_key("Tab")
        assert browser.wait(lambda: focused() == "import", 5, "the focus on import")
        browser.page_key("Tab", shift=True)
        browser.page_key("Tab", shift=True)
        assert browser.wait(lambda: focused() == "notice-button", 5, "the focus back on Enter again")
        browser.page_key("Enter")
        browser.wait_keys(ENTRANCE)
        close_hall(browser)
        browser.page_key("Space")
        browser.wait_keys(ENTRANCE)
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def speech(browser):
    return browser.js("return document.getElementById('speech').textContent")


def test_accessibility(args):
    """On a phone: nothing stops a pinch zoom; the accessibility tree names the
    picture and each touch key by what it does, and has a polite live region,
    which says the lamp, the bonus, and the screen's figures when asked."""
    server = Server(page_folder()).start()
    browser = Browser(phone=True)
    try:
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        assert browser.js("return getComputedStyle(document.body).touchAction") != "none"
        nodes = browser.ax_nodes()
        print("accessibility tree: %s" % nodes)
        assert ("image", "Zelvane のゲーム画面") in nodes, nodes
        names = {name for role, name in nodes if role == "button"}
        for name in ("1: 中央の台で遊ぶ", "ESC: ゲーム終了", "L: 次の言語へ", "?: この説明"):
            assert name in names, (name, names)
        assert ("status", "") in nodes or any(role == "status" for role, _ in nodes), nodes
        assert browser.js("return document.getElementById('speech').getAttribute('aria-live')") == "polite"
        # Every game a BIG: the lamp, then the banner, each said.
        browser.js("FS.writeFile(ZelvaneKit.home + '/.local/share/zelvane/data/settei_dai1.txt', arguments[0])",
                   all_big_table())
        browser.touch_element('#pad button[data-key="1"]')
        browser.wait(lambda: browser.keys_and_wait() [0] == {0} and browser.key_wait(), 30, "the lamp")
        browser.wait(lambda: "ランプが点灯しました" in speech(browser), 10, "the lamp said")
        wait = browser.key_wait()
        canvas = browser.js("var r = document.getElementById('screen').getBoundingClientRect();"
                            "return [r.left, r.top, r.width, r.height];")
        browser.touch_at(canvas[0] + canvas[2] / 2, canvas[1] + canvas[3] / 2)
        browser.wait(lambda: "BIG BONUS" in speech(browser), 10, lambda: "the bonus said (%r)" % speech(browser))
        assert "312枚GET!!" in speech(browser), speech(browser)
        assert browser.key_wait() != wait
        browser.js("document.getElementById('figures').click()")
        figures = browser.wait(lambda: "資金" in speech(browser) and speech(browser), 10, "the figures said")
        assert "BIG 1回" in figures and "REG 0回" in figures and "ゲーム" in figures and "枚" in figures, figures
        # The machine's keys named by what they do (every game a BIG: its
        # screen waits at each lamp, so the names are read as told).
        assert browser.js("return ZelvaneKit.names[19]") == "台を捨てる", browser.js("return ZelvaneKit.names")
        # Nothing holds a pinch back: no element under the picture or around
        # it takes touches whole, and the viewport may be scaled (headless
        # chromium does not synthesize a pinch on an emulated phone).
        actions = browser.js("return ['html', 'body', '#stage', '#screen'].map(function (s) {"
                             "  return getComputedStyle(document.querySelector(s)).touchAction; })")
        assert "none" not in actions and "pan-x" not in actions, actions
        viewport = browser.js("return document.querySelector('meta[name=viewport]').content")
        assert "user-scalable" not in viewport and "maximum-scale" not in viewport, viewport
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def pad_rects(browser):
    return browser.js("var out = {}; document.querySelectorAll('#pad button').forEach(function (b) {"
                      "  var r = b.getBoundingClientRect(); out[b.dataset.key] = [r.left, r.top, r.right, r.bottom];"
                      "}); return out;")


def test_touch_escape(args):
    """ESC on the touch pad asks once more: one tap does nothing but ask, a
    second within two seconds or a long press goes ahead. SPACE and ESC stand
    apart in play."""
    server = Server(page_folder()).start()
    browser = Browser(phone=True)
    try:
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        closed = lambda: browser.js("return !document.getElementById('notice').hidden")
        browser.touch_element('#pad button[data-key="ESC"]')
        assert browser.js("return document.querySelector('#pad button[data-key=\"ESC\"]').textContent") == "ESC?"
        assert "もう一度" in speech(browser), speech(browser)
        time.sleep(2.5)
        assert not closed(), "one tap on ESC closed the hall"
        # Asked again after the two seconds: a new first tap, then the second.
        browser.touch_element('#pad button[data-key="ESC"]')
        time.sleep(0.3)
        assert not closed()
        browser.touch_element('#pad button[data-key="ESC"]')
        browser.wait(closed, 30, "the closed hall after two taps")
        browser.js("document.getElementById('notice-button').click()")
        browser.wait_keys(ENTRANCE)
        # A long press alone goes ahead too.
        rect = pad_rects(browser)["ESC"]
        browser.touch_at((rect[0] + rect[2]) / 2, (rect[1] + rect[3]) / 2, hold=0.9)
        browser.wait(closed, 30, "the closed hall after a long press")
        browser.js("document.getElementById('notice-button').click()")
        browser.wait_keys(ENTRANCE)
        browser.touch_element('#pad button[data-key="1"]')
        browser.wait(lambda: PLAY <= (browser.keys_read() or set()), 30, "play")
        keys = browser.wait(lambda: {"SPACE", "ESC"} <= set(pad_rects(browser)) and pad_rects(browser), 10, "the keys")
        space, escape = keys["SPACE"], keys["ESC"]
        size = space[2] - space[0]
        gap = max(escape[0] - space[2], space[0] - escape[2], escape[1] - space[3], space[1] - escape[3])
        print("SPACE %s, ESC %s: %.0f px apart" % (space, escape, gap))
        assert gap >= size, ("SPACE and ESC side by side", space, escape)
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


def test_rate_keypad(args):
    """The rate entry's touch keys stand as a keypad with DEL and the arrows,
    held upright and sideways, each inside the screen, none over another or
    over the line under the keys; the arrows move the caret."""
    server = Server(page_folder()).start()
    try:
        for phone in (True, "sideways"):
            browser = Browser(phone=phone)
            try:
                browser.open(server.url)
                browser.wait_keys(ENTRANCE)
                browser.touch_element('#pad button[data-key="K"]')
                browser.wait(lambda: {211, 203, 205, 14, 2} <= (browser.keys_read() or set()), 30, "the rate entry")
                browser.wait(lambda: browser.js("return document.getElementById('pad').classList.contains('keypad')"),
                             10, "the keypad")
                keys = pad_rects(browser)
                browser.driver.save_screenshot(os.path.join(args.work, "keypad-%s.png" % phone))
                assert set("0123456789") | {"DEL", "←", "→", "BS", "ENTER", "ESC", "?"} <= set(keys), keys
                width, height = browser.js("return [innerWidth, innerHeight]")
                boxes = list(keys.items())
                turn = browser.js("var t = document.getElementById('turn'); if (t.hidden) return null;"
                                  "var r = t.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom];")
                for i, (name, box) in enumerate(boxes):
                    assert inside(box, width, height), (phone, name, box)
                    assert not turn or not overlap(box, turn), (phone, name, "over the line under the keys", turn)
                    for other, box2 in boxes[i + 1:]:
                        assert not overlap(box, box2), (phone, name, other)
                # A keypad: 7 8 9 above 4 5 6 above 1 2 3.
                assert keys["7"][3] <= keys["4"][1] and keys["4"][3] <= keys["1"][1], keys
                assert keys["7"][2] <= keys["8"][0] and keys["8"][2] <= keys["9"][0], keys
                # The arrows move the caret: 1 2, left, 3, ENTER makes 132.
                for name in ("1", "2", "←", "3"):
                    browser.touch_element('#pad button[data-key="%s"]' % name)
                    time.sleep(0.15)
                browser.touch_element('#pad button[data-key="ENTER"]')
                browser.wait(lambda: browser.keys_read() == ENTRANCE, 30, "back at the entrance")
            finally:
                browser.quit()
            assert not browser.errors, "console errors: %s" % browser.errors
    finally:
        server.stop()


def test_start_failure(args):
    """A page whose program cannot load says so with a button to try again,
    and that button starts it once it can."""
    work = tempfile.mkdtemp(prefix="zelvane-failing-")
    folder = os.path.join(work, "page")
    shutil.copytree(page_folder(), folder)
    code = os.path.join(folder, "zelvane.wasm")
    os.rename(code, code + ".away")
    server = Server(folder).start()
    browser = Browser()
    try:
        browser.open(server.url)
        browser.wait(lambda: browser.js("return !document.getElementById('notice-button').hidden"), 30,
                     "the line that the game could not start")
        notice = browser.js("return [document.getElementById('notice-line').textContent,"
                            "document.getElementById('notice-button').textContent, document.activeElement.id]")
        assert notice == ["Zelvane を始められませんでした。", "もう一度試す", "notice-button"], notice
        os.rename(code + ".away", code)
        browser.page_key("Enter")
        browser.wait_keys(ENTRANCE)
    finally:
        browser.quit()
        server.stop()
        shutil.rmtree(work, ignore_errors=True)


FIRST_VISIT_LIMIT = int(0.6 * 1024 * 1024)


def test_first_visit(args):
    """A first visit, as the server sees it: every file fetched once
    (index.html too), at most 0.6 MiB gzipped in all."""
    import gzip
    log = os.path.join(args.work, "first-visit.log")
    if os.path.exists(log):
        os.remove(log)
    folder = page_folder()
    server = Server(folder, log=log).start()
    browser = Browser()
    try:
        browser.open(server.url)
        browser.wait_keys(ENTRANCE)
        browser.wait(lambda: browser.js("return !!navigator.serviceWorker.controller"), 30, "the offline copy")
        time.sleep(1.0)
    finally:
        browser.quit()
        server.stop()
    requests = re.findall(r'"GET (\S+) HTTP/[\d.]+" (\d+)', open(log, encoding="utf-8", errors="replace").read())
    fetched = [(path.split("?")[0], status) for path, status in requests if status == "200"]
    names = ["index.html" if path in ("/", "/index.html") else path.lstrip("/") for path, _ in fetched]
    sizes = {}
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            sizes[name] = sizes.get(name, 0) + len(gzip.compress(f.read(), 6))
    total = sum(sizes.values())
    for name, size in sorted(sizes.items(), key=lambda item: -item[1]):
        print("  %-22s %8d" % (name, size))
    print("first visit: %d requests, %d bytes gzipped (%.3f MiB; at most %d)" % (
        len(requests), total, total / 1048576, FIRST_VISIT_LIMIT))
    twice = sorted({name for name in names if names.count(name) > 1})
    assert not twice, "fetched more than once: %s (%s)" % (twice, requests)
    assert "index.html" in names and "zelvane.wasm" in names, names
    assert total <= FIRST_VISIT_LIMIT, "the first visit is %d bytes gzipped, over %d" % (total, FIRST_VISIT_LIMIT)


def test_loading(args):
    """On a slow network the page says it is loading, with a share that grows,
    until the first frame."""
    server = Server(page_folder()).start()
    browser = Browser()
    try:
        browser.driver.execute_cdp_cmd("Network.enable", {})
        browser.driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 150, "downloadThroughput": 1.6e6 / 8, "uploadThroughput": 0.75e6 / 8})
        browser.open(server.url)
        shares, lines = [], set()
        deadline = time.time() + 60
        while time.time() < deadline:
            state = browser.js("var l = document.getElementById('loading');"
                               "return [l.hidden, l.dataset.share || null, l.textContent,"
                               " document.documentElement.dataset.firstFrame || null];")
            if state[3]:
                break
            if state[1] is not None:
                shares.append(int(state[1]))
                lines.add(state[2])
            time.sleep(0.1)
        assert browser.js("return document.getElementById('loading').hidden"), "the loading line stays"
        print("shares seen: %s; lines %s" % (sorted(set(shares)), lines))
        assert any(0 < share < 100 for share in shares) and shares == sorted(shares), shares
        assert any(line.startswith("読み込み中") for line in lines), lines
    finally:
        browser.quit()
        server.stop()
    assert not browser.errors, "console errors: %s" % browser.errors


TESTS = {name[5:]: f for name, f in list(globals().items()) if name.startswith("test_")}

if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("name", choices=sorted(TESTS))
    parser.add_argument("--frame-tool", type=os.path.abspath)
    parser.add_argument("--work", default=tempfile.gettempdir(), type=os.path.abspath)
    arguments = parser.parse_args()
    TESTS[arguments.name](arguments)
    print("ok")
