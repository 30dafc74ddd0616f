#!/usr/bin/env python3
"""The browser build's tests: the page in headless Chromium, played by touch.

    tools/web_test.py [--page build/web/page] [--shots docs/screenshots]

Serves the built page on 127.0.0.1 and runs, each in a fresh browser profile:

  phone     a phone-sized touch screen (412x915, 2.625 device pixels a CSS
            pixel): the splash, the sound unlocked by the first touch, the
            game filling the screen, the shop closed, PLAY, a battle steered
            with one finger while a second finger dragged is ignored and a
            second finger's taps pause and resume, then steered to the coins
            on the map (at least 10 s of battle, until a coin is picked up);
            the browser asked to keep the saves; a reload: the stored
            counters must survive it, and the log must not be in the save;
            the game's log lines are console logs, not warnings.
  hidden    the page hidden without a blur pauses the battle and stops the
            sound; back in sight the sound goes on, the battle stays paused.
            Kept storage (granted) brings no note. Hits vibrate the phone,
            and not once the vibration switch is off.
  private   a window without IndexedDB, and one whose IndexedDB ends with the
            window (a small quota): the game says so; without IndexedDB it
            plays with its store in memory.
  offline   the installable app: the manifest is linked and valid, a second
            start with the server gone reaches the menu, a changed build is
            picked up whole at the next start.
  landscape a phone held sideways shows the "turn your phone" card.
  horde     ?horde=500: a battle kept at 500 enemies; reports the frame rate
            over its first 30 s, then the same in a fresh battle with the CPU
            throttled 4x (a slow phone).
  noWasm    a browser without WebAssembly gets a clear message.
  broken    a game that cannot start (its scene removed before main runs)
            leaves a clear message, and the console says why.

Also checks that the served folder holds the page's files alone and their
total download (at most 10 MB). Prints what it saw, and exits 1 when a check
failed. Timings (first frame, frame rate) are reported, not checked: they
depend on the machine.
"""
import argparse
import base64
import json
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_check import DevTools, serve, start_chromium  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAX_DOWNLOAD = 10 * 1000 * 1000
# What the build writes into the served folder; sw.js lists them for the offline copy.
PAGE_FILES = {"index.html", "hordefall.js", "hordefall.wasm", "hordefall.data", "icon_skull.svg",
              "manifest.webmanifest", "sw.js", "icons/icon-192.png", "icons/icon-512.png"}


class Failure(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failure(what)
    print("  ok:", what)


class Page:
    """One browser tab with the game: find objects by name, touch them, read the store."""

    def __init__(self, url, width, height, scale=1.0, mobile=False, no_storage=False, no_wasm=False, autoplay=True,
                 profile=None, quota=None, keep_storage=False, before_load=None):
        # A profile given is the same browser started again (the offline test keeps it).
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="hf-chromium-")
        self.proc, ws = start_chromium(width, height, self.profile, autoplay)
        self.dt = DevTools(ws)
        self.console = []
        self.console_kinds = []
        self.dt.call("Runtime.enable")
        self.dt.call("Page.enable")
        if mobile:
            self.dt.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                         deviceScaleFactor=scale, mobile=True)
            self.dt.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.dt.call("Page.addScriptToEvaluateOnNewDocument", source="""
            window.hfFrames = 0; window.hfStart = performance.now();
            (function count() { if (window.Module && Module.calledRun) { if (!window.hfFirst)
              window.hfFirst = performance.now() - window.hfStart; window.hfFrames++; }
              requestAnimationFrame(count); })();""")
        if no_storage:
            self.dt.call("Page.addScriptToEvaluateOnNewDocument",
                         source="Object.defineProperty(window, 'indexedDB', {value: undefined});")
        if no_wasm:
            self.dt.call("Page.addScriptToEvaluateOnNewDocument", source="delete window.WebAssembly;")
        # The phone's motor: count what the game asks of it.
        self.dt.call("Page.addScriptToEvaluateOnNewDocument", source="""
            window.hfVibrations = [];
            navigator.vibrate = function (ms) { window.hfVibrations.push(ms); return true; };""")
        if quota is not None:
            # What a browser says of a window whose storage ends with it (this
            # Chromium gives its own incognito windows gigabytes, as normal ones).
            self.dt.call("Page.addScriptToEvaluateOnNewDocument", source=f"""
                navigator.storage.estimate = function () {{
                  return Promise.resolve({{quota: {quota}, usage: 0}}); }};""")
        if before_load:
            self.dt.call("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        origin = url.split("/index.html")[0].split("?")[0]
        if keep_storage:
            self.dt.call("Browser.grantPermissions", origin=origin, permissions=["durableStorage"])
        self.dt.call("Page.navigate", url=url)
        self.fingers = {}

    def close(self):
        self.proc.terminate()
        self.proc.wait(timeout=10)
        # Chromium's helper processes may still be writing to the profile.
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def js(self, expression):
        return self.dt.evaluate(expression)

    def read_console(self):
        self.js("0")  # what the page said before this reply arrives with it
        fresh = self.dt.drain_console(self.console_kinds)
        self.console += fresh
        return fresh

    def wait_for(self, expression, seconds, what):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.js(expression):
                return
            time.sleep(0.1)
        self.read_console()
        raise Failure(f"{what} (waited {seconds:.0f} s)")

    def game_started(self):
        return "!!(window.Module && Module.calledRun && Module._hf_find_json)"

    def find(self, path):
        reply = self.js(f"Module.UTF8ToString(Module.ccall('hf_find_json', 'number', ['string'], [{json.dumps(path)}]))")
        return json.loads(reply) if reply else {"found": False}

    def tagged(self, tag):
        reply = self.js(f"Module.UTF8ToString(Module.ccall('hf_tagged_json', 'number', ['string'], [{json.dumps(tag)}]))")
        return json.loads(reply)["positions"] if reply else []

    def active(self, path):
        o = self.find(path)
        return o.get("found") and o.get("active")

    def wait_active(self, path, seconds=10.0):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if self.active(path):
                return
            time.sleep(0.1)
        raise Failure(f"{path} did not show (waited {seconds:.0f} s)")

    def canvas_size(self):
        """The game's canvas in canvas pixels: 1080 wide, as tall as the screen's shape makes it."""
        return tuple(self.find("Canvas")["canvas"])

    def to_page(self, canvas_point):
        """Canvas pixels to the page's CSS pixels, through any letterbox."""
        r = self.js("(function(){var r=Module.canvas.getBoundingClientRect();return [r.left,r.top,r.width,r.height];})()")
        cw, ch = self.canvas_size()
        scale = min(r[2] / cw, r[3] / ch)
        return (r[0] + (r[2] - cw * scale) / 2 + canvas_point[0] * scale,
                r[1] + (r[3] - ch * scale) / 2 + canvas_point[1] * scale)

    def centre_of(self, path):
        o = self.find(path)
        if not o.get("found") or not o.get("active") or "canvasRect" not in o:
            raise Failure(f"cannot touch {path}: {o}")
        x, y, w, h = o["canvasRect"]
        return self.to_page((x + w / 2, y + h / 2))

    def tap(self, path):
        x, y = self.centre_of(path)
        self.dt.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y, "id": 1}])
        time.sleep(0.08)
        self.dt.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        time.sleep(0.15)

    # Multi-touch. DevTools keeps every finger down until all of them lift,
    # so these are touch events made in the page, as the browser would send
    # them: the fingers given are the ones on the screen afterwards; the ones
    # that appeared, moved or went away are the changed ones.
    def touch(self, fingers):
        before = self.fingers
        gone = [f for f in before if f not in fingers]
        new = [f for f in fingers if f not in before]
        moved = [f for f in fingers if f in before and before[f] != fingers[f]]
        def points(ids, where):
            return [{"id": f, "x": where[f][0], "y": where[f][1]} for f in ids]
        steps = []
        if gone:
            steps.append(("touchend", points(gone, before), points([f for f in before if f not in gone], before)))
        if moved:
            steps.append(("touchmove", points(moved, fingers), points([f for f in fingers if f not in new], fingers)))
        if new:
            steps.append(("touchstart", points(new, fingers), points(list(fingers), fingers)))
        for kind, changed, down in steps:
            self.js("(function(kind, changed, down){var c=Module.canvas;"
                    "function t(p){return new Touch({identifier:p.id,target:c,clientX:p.x,clientY:p.y});}"
                    "var all=down.map(t);c.dispatchEvent(new TouchEvent(kind,{bubbles:true,cancelable:true,"
                    "touches:all,targetTouches:all,changedTouches:changed.map(t)}));})"
                    f"({json.dumps(kind)}, {json.dumps(changed)}, {json.dumps(down)})")
        self.fingers = dict(fingers)

    def set_hidden(self, hidden):
        """The page out of sight and back, as a browser does it when the player
        switches apps, with no blur of the window."""
        self.js("(function(h){Object.defineProperty(document,'hidden',{configurable:true,get:function(){return h;}});"
                "Object.defineProperty(document,'visibilityState',{configurable:true,get:function(){return h?'hidden':'visible';}});"
                f"document.dispatchEvent(new Event('visibilitychange'));}})({'true' if hidden else 'false'})")

    def audio(self):
        """The sound's state and its clock (which stands still while suspended)."""
        return self.js("(function(){var a=Module.SDL2&&Module.SDL2.audioContext;"
                       "return a?[a.state,a.currentTime]:['no sound',0];})()")

    def store(self):
        return self.js("JSON.parse(Module.UTF8ToString(Module._hf_store_json()))")

    def wait_saved(self):
        # The game copies the save folder after each frame that wrote rows.
        time.sleep(0.5)
        self.wait_for("!(Module.hfSyncing || Module.hfSyncAgain || Module.hfSyncTimer)", 10, "the saves did not reach IndexedDB")

    def screenshot(self, path):
        shot = self.dt.call("Page.captureScreenshot", format="png")
        with open(path, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
        print("  screenshot:", path)

    def mark_frames(self):
        self.js("window.hfMark = [window.hfFrames, performance.now()]")

    def frames_since_mark(self):
        """Frames a second since mark_frames()."""
        return self.js("(window.hfFrames - hfMark[0]) / ((performance.now() - hfMark[1]) / 1000)")

    def frame_report(self):
        first = self.js("window.hfFirst || null")
        frames = self.js("window.hfFrames")
        span = self.js("(performance.now() - window.hfStart - (window.hfFirst || 0)) / 1000")
        return first, (frames / span if span else 0.0)


def open_menu(page):
    """From the splash to the main menu (a new player lands in the shop)."""
    page.wait_for(page.game_started(), 20, "the game did not start")
    page.wait_active("Canvas/NavigationBar", 15)


def player_x(page):
    return page.find("World/Player")["position"][0]


def run_phone(url, shots):
    print("phone: 412x915 touch screen")
    # Chromium's own rule for sound, as on phones: none before the first touch.
    page = Page(url, 412, 915, scale=2.625, mobile=True, autoplay=False)
    try:
        open_menu(page)
        first, _ = page.frame_report()
        print(f"  first frame after {first:.0f} ms" if first else "  no first frame recorded")
        page.wait_active("Canvas/Shop", 5)
        # The game takes the screen's shape: its canvas has the page canvas's proportions.
        cw, ch = page.canvas_size()
        w, h = page.js("[Module.canvas.clientWidth, Module.canvas.clientHeight]")
        check(cw == 1080 and abs(ch - 1080 * h / w) <= 1,
              f"the game fills the {w}x{h} screen with no bars (canvas {cw:.0f}x{ch:.0f})")
        sound = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'no sound'"
        check(page.js(sound) == "suspended", "the sound waits for a touch")
        page.tap("Canvas/Shop/Close")
        page.wait_for(f"({sound}) === 'running'", 3, "the first touch did not start the sound")
        check(True, "the first touch starts the sound")
        page.tap("Canvas/NavigationBar/Home")
        page.wait_active("Canvas/MainMenu/Play", 3)
        if shots:
            time.sleep(0.5)  # the tab's change settles
            page.screenshot(os.path.join(shots, "web_menu.png"))
        page.tap("Canvas/MainMenu/Play")
        page.wait_active("Canvas/GamePlay", 5)
        battle_started = time.monotonic()
        page.mark_frames()

        # One finger steers: down in the middle, dragged to the right.
        cx, cy = page.to_page((540, 1300))
        x0 = player_x(page)
        page.touch({1: (cx, cy)})
        time.sleep(0.1)
        page.touch({1: (cx + 90, cy)})
        time.sleep(1.5)
        x1 = player_x(page)
        check(x1 > x0 + 0.5, f"the first finger steers the soldier right ({x0:.2f} -> {x1:.2f})")
        # A second finger, dragged to the left, changes nothing.
        page.touch({1: (cx + 90, cy), 2: (cx - 60, cy - 200)})
        time.sleep(0.1)
        page.touch({1: (cx + 90, cy), 2: (cx - 200, cy - 200)})
        time.sleep(1.5)
        x2 = player_x(page)
        check(x2 > x1 + 0.5, f"a second finger is ignored: he keeps going right ({x1:.2f} -> {x2:.2f})")
        # The first finger lifts: he stops; the second, still down, does not take over.
        page.touch({2: (cx - 200, cy - 200)})
        time.sleep(0.3)
        x3 = player_x(page)
        page.touch({2: (cx - 260, cy - 200)})
        time.sleep(1.0)
        x4 = player_x(page)
        check(abs(x4 - x3) < 0.5, f"after the first finger lifts, the second does not steer ({x3:.2f} -> {x4:.2f})")
        page.touch({})

        # Two thumbs: the first holds the stick (back to the left, away from
        # the wall he walked to), the other taps pause, then resume.
        time.sleep(0.2)
        page.touch({1: (cx, cy)})
        time.sleep(0.1)
        page.touch({1: (cx - 90, cy)})
        time.sleep(0.3)
        held = {1: (cx - 90, cy)}
        for button in ("Canvas/GamePlay/PauseButton", "Canvas/Pause/Resume"):
            page.touch({**held, 2: page.centre_of(button)})
            time.sleep(0.1)
            page.touch(held)
            time.sleep(0.3)
            if button.endswith("PauseButton"):
                check(page.active("Canvas/Pause"), "a second finger's tap pauses while the first holds the stick")
        check(not page.active("Canvas/Pause"), "and its next tap resumes")
        x5 = player_x(page)
        time.sleep(1.0)
        x6 = player_x(page)
        check(x6 < x5 - 0.5, f"the first finger steers on ({x5:.2f} -> {x6:.2f})")
        page.touch({})

        # The rest of the battle: steer for the nearest coin, as a player would.
        coins_before = page.store()["values"].get("coins", 0)
        page.touch({1: (cx, cy)})
        while time.monotonic() - battle_started < 10.0 or (
                page.store()["values"].get("coins", 0) == coins_before and time.monotonic() - battle_started < 30.0):
            at = page.find("World/Player")["position"]
            coins = page.tagged("Coin")
            if not coins:
                break
            tx, ty = min(coins, key=lambda c: (c[0] - at[0]) ** 2 + (c[1] - at[1]) ** 2)
            dx, dy = tx - at[0], ty - at[1]
            length = max(1e-6, (dx * dx + dy * dy) ** 0.5)
            page.touch({1: (cx + 60 * dx / length, cy - 60 * dy / length)})  # the page's y grows downwards
            time.sleep(0.1)
        page.touch({})
        coins_after = page.store()["values"].get("coins", 0)
        check(coins_after > coins_before, f"coins picked up in the battle ({coins_before} -> {coins_after})")
        check(page.active("Canvas/GamePlay"), "10 s of battle played")
        if shots:
            page.screenshot(os.path.join(shots, "web_battle.png"))
        _, fps = page.frame_report()
        print(f"  {fps:.1f} frames a second since the first frame, {page.frames_since_mark():.1f} in the battle")

        # Paused, nothing is picked up between the look at the store and the reload.
        page.tap("Canvas/GamePlay/PauseButton")
        page.wait_active("Canvas/Pause", 3)
        page.wait_saved()
        saved = page.store()
        check(not saved["inMemory"], "the store is kept by the browser")
        check(page.js("!!Module.hfAskedToKeep"), "with progress stored, the browser was asked to keep it")
        if page.js("Module.hfPersisted === true"):
            print("  the browser keeps the storage for good")
        else:
            check("clear" in page.js("document.getElementById('note').textContent"),
                  "the browser did not promise to keep it, and the page says so")
        files = page.js("FS.readdir('/save')")
        check("hordefall.log" not in files, f"no log file in the saved folder ({', '.join(files)})")
        page.dt.call("Page.reload", ignoreCache=False)
        time.sleep(1.0)
        page.wait_for(page.game_started(), 20, "the game did not start again after the reload")
        after = page.store()
        # Coins, gems, the player's level ("Score") and whatever else was stored.
        for key in sorted(saved["values"]):
            check(after["values"].get(key) == saved["values"][key],
                  f"{key} survives the reload ({saved['values'][key]} -> {after['values'].get(key)})")
        check(saved["values"].get("coins", 0) > 0, "the reload check covers coins earned in this visit")
        page.read_console()
        logs = [k for line, k in zip(page.console, page.console_kinds) if line.startswith("info: ")]
        check(logs and all(k == "log" for k in logs),
              f"the game's {len(logs)} log lines are console logs ({', '.join(sorted(set(logs)))})")
    finally:
        page.read_console()
        page.close()
    return page.console


def play(page):
    """From the menu into a battle."""
    page.tap("Canvas/Shop/Close")
    page.tap("Canvas/NavigationBar/Home")
    page.wait_active("Canvas/MainMenu/Play", 3)
    page.tap("Canvas/MainMenu/Play")
    page.wait_active("Canvas/GamePlay", 5)


def run_hidden(url):
    print("hidden: out of sight without a blur; vibration; kept storage")
    # Many enemies, so that the soldier, standing still, is hit at once.
    page = Page(url + "?horde=300", 412, 915, scale=1.0, mobile=True, keep_storage=True)
    try:
        open_menu(page)
        play(page)
        started = time.monotonic()
        page.wait_for("window.hfVibrations.length > 0", 15, "a hit did not vibrate the phone")
        first_buzz = time.monotonic() - started
        buzzes = page.js("window.hfVibrations.join(', ')")
        check(True, f"hits vibrate the phone ({buzzes} ms, the first {first_buzz:.1f} s into the battle)")
        state, _ = page.audio()
        check(state == "running", f"the sound plays in the battle ({state})")
        page.set_hidden(True)
        time.sleep(0.3)
        check(page.active("Canvas/Pause"), "hidden, the battle is on its pause screen")
        state, t0 = page.audio()
        time.sleep(1.0)
        state1, t1 = page.audio()
        check(state == "suspended" and t1 == t0, f"hidden, the sound stops ({state}, its clock {t0:.2f} -> {t1:.2f})")
        page.set_hidden(False)
        page.wait_for("Module.SDL2.audioContext.state === 'running'", 3, "back in sight, the sound did not go on")
        check(True, "back in sight, the sound goes on")
        time.sleep(0.5)
        check(page.active("Canvas/Pause"), "and the battle waits on its pause screen")
        page.wait_saved()
        check(page.js("Module.hfPersisted === true"), "the browser keeps the storage (granted)")
        check("clear" not in page.js("document.getElementById('note').textContent"), "so the page says nothing of it")

        # The vibration switch off: hits no longer vibrate.
        page.tap("Canvas/Pause/Back")
        page.wait_active("Canvas/MainMenu/Settings", 5)
        page.tap("Canvas/MainMenu/Settings")
        page.wait_active("Canvas/Settings/VibrationOn", 3)
        page.tap("Canvas/Settings/VibrationOn")
        page.wait_active("Canvas/Settings/VibrationOff", 3)
        page.tap("Canvas/Settings/Close")
        before = page.js("window.hfVibrations.length")
        page.tap("Canvas/MainMenu/Play")
        page.wait_active("Canvas/GamePlay", 5)
        # Several times as long as the first hit took with the switch on.
        time.sleep(max(6.0, 4 * first_buzz))
        check(page.active("Canvas/GamePlay"), "the same horde plays on")
        after = page.js("window.hfVibrations.length")
        check(after == before, f"with the vibration switch off, hits do not vibrate ({before} -> {after})")
    finally:
        page.read_console()
        page.close()


def run_landscape(url):
    print("landscape: a phone held sideways")
    page = Page(url, 915, 412, scale=1.0, mobile=True)
    try:
        open_menu(page)
        card = "getComputedStyle(document.getElementById('turn')).display"
        check(page.js(card) == "flex", "the \"turn your phone\" card shows")
        check("Turn your phone" in page.js("document.getElementById('turn').textContent"), "and says so")
        page.dt.call("Emulation.setDeviceMetricsOverride", width=412, height=915, deviceScaleFactor=1, mobile=True)
        time.sleep(0.3)
        check(page.js(card) == "none", "upright, the game shows")
    finally:
        page.close()


def run_offline(page_dir):
    print("offline: installable, a start with no network, a new build")
    work = tempfile.mkdtemp(prefix="hf-offline-")
    served = os.path.join(work, "page")
    shutil.copytree(page_dir, served)
    profile = tempfile.mkdtemp(prefix="hf-chromium-")
    server = serve(served)
    port = server.server_address[1]
    url = f"http://127.0.0.1:{port}/index.html"
    page = None
    try:
        # First start, online: the manifest, and the offline copy made.
        page = Page(url, 412, 915, scale=1.0, mobile=True, profile=profile)
        open_menu(page)
        manifest = page.dt.call("Page.getAppManifest")
        check(manifest.get("url", "").endswith("manifest.webmanifest") and not manifest.get("errors"),
              f"the manifest is linked and valid ({len(manifest.get('errors', []))} errors)")
        data = json.loads(manifest.get("data") or "{}")
        sizes = {i.get("sizes") for i in data.get("icons", [])}
        check(data.get("display") == "fullscreen" and data.get("orientation") == "portrait" and
              {"192x192", "512x512"} <= sizes, "full screen, portrait, icons of 192 and 512 pixels")
        page.wait_for("navigator.serviceWorker.controller !== null || "
                      "navigator.serviceWorker.ready.then(function(){return true;})", 20, "no offline copy")
        page.wait_for("caches.keys().then(function(k){return k.some(function(n){return n.indexOf('hordefall-')===0;})})",
                      30, "the offline copy was not made")
        page.wait_for("caches.keys().then(function(k){return caches.open(k[0]).then(function(c){return c.keys();})"
                      ".then(function(r){return r.length;})})", 5, "the copy is empty")
        cached = page.js("caches.keys().then(function(k){return caches.open(k[0]).then(function(c){return c.keys();})"
                         ".then(function(r){return r.map(function(q){return new URL(q.url).pathname.slice(1);});})})")
        check(set(cached) == PAGE_FILES - {"sw.js"}, f"the copy holds every file of the page ({len(cached)})")
        page.close()

        # Second start with the server gone: the menu all the same.
        server.shutdown()
        server.server_close()
        page = Page(url, 412, 915, scale=1.0, mobile=True, profile=profile)
        open_menu(page)
        check(page.active("Canvas/NavigationBar"), "with no network, the installed game reaches the menu")
        check(page.js("navigator.serviceWorker.controller !== null"), "served by its offline copy")
        errors = page.dt.call("Page.getInstallabilityErrors").get("installabilityErrors", [])
        check(not errors, "the browser can install it" +
              (": " + ", ".join(e.get("errorId", "?") for e in errors) if errors else ""))
        page.close()

        # A new build on the server: new files, so a new version of the copy.
        index = os.path.join(served, "index.html")
        with open(index) as f:
            text = f.read()
        with open(index, "w") as f:
            f.write(text.replace("<title>", '<meta name="hf-build" content="B"><title>', 1))
        sw = os.path.join(served, "sw.js")
        with open(sw) as f:
            text = f.read()
        with open(sw, "w") as f:
            f.write(text.replace("const VERSION = '", "const VERSION = 'B", 1))
        server = serve(served, port)
        page = Page(url, 412, 915, scale=1.0, mobile=True, profile=profile)
        open_menu(page)
        marked = "!!document.querySelector('meta[name=hf-build]')"
        check(not page.js(marked), "the start that finds the new build plays the copy it has, whole")
        page.wait_for("navigator.serviceWorker.getRegistration().then(function(r){return !!(r && r.waiting);})",
                      30, "the new build was not downloaded")
        page.close()
        page = Page(url, 412, 915, scale=1.0, mobile=True, profile=profile)
        open_menu(page)
        check(page.js(marked), "the next start plays the new build")
        names = page.js("caches.keys()")
        check(len(names) == 1 and names[0].startswith("hordefall-B"), f"and only its copy is kept ({', '.join(names)})")
    finally:
        if page:
            page.read_console()
            page.close()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(profile, ignore_errors=True)


def run_private(url):
    print("private: a window without IndexedDB, and one whose IndexedDB ends with it")
    page = Page(url, 412, 915, scale=1.0, mobile=True, quota=50 * 1024 * 1024)
    try:
        open_menu(page)
        page.wait_for("document.getElementById('note').textContent.indexOf('not saved') >= 0", 5,
                      "a window with a small quota gets no note")
        check(not page.store()["inMemory"], "a window whose storage ends with it is told so, and still saves into it")
    finally:
        page.close()
    page = Page(url, 412, 915, scale=1.0, mobile=True, no_storage=True)
    try:
        open_menu(page)
        check(page.js("document.getElementById('note').textContent.indexOf('not saved') >= 0"),
              "the page says progress is not saved")
        check(page.store()["inMemory"], "the game plays with its store in memory")
        page.read_console()
        check(any("store in memory" in line for line in page.console), "the game's log says so")
        page.tap("Canvas/Shop/Close")
        page.tap("Canvas/NavigationBar/Home")
        page.wait_active("Canvas/MainMenu/Play", 3)
        page.tap("Canvas/MainMenu/Play")
        page.wait_active("Canvas/GamePlay", 5)
        time.sleep(2.0)
        check(page.active("Canvas/GamePlay"), "a battle plays without storage")
    finally:
        page.read_console()
        page.close()


# The drill logs a line for every 5 s of battle; each reading is a fresh
# battle, throttled (or not) from PLAY on, and its figure is the same stretch
# every run: seconds 20 to 30 of the battle, when the kills' diamonds have
# piled up (the drill's soldier stands still, so they stay on the map).
HORDE_LINES = 6
HORDE_FIGURE = slice(4, 6)


def drill_fps(line):
    return float(line.split(" enemies, ", 1)[1].split(" frames", 1)[0])


def horde_battle(url, query, enemies, arsenal, throttle, limit=120.0):
    """One fresh battle with the CPU throttled `throttle` times from PLAY on: its drill lines."""
    page = Page(url + query, 540, 960)
    try:
        open_menu(page)
        if throttle > 1:
            page.dt.call("Emulation.setCPUThrottlingRate", rate=throttle)
        play(page)
        # Slow frames are capped at 0.25 s of battle, so a line can take
        # longer than 5 s to come: wait for them, within a limit.
        deadline = time.monotonic() + limit
        lines = []
        while time.monotonic() < deadline and len(lines) < HORDE_LINES:
            time.sleep(1.0)
            page.read_console()
            lines = [line.split("info: ", 1)[-1] for line in page.console if "Horde drill:" in line]
        if not lines:
            print("\n".join("  console: " + line for line in page.console[-20:]))
        # Kills come off the count until the drill tops it up in the next frame
        # (with the whole arsenal on, a few in every frame): the fullest of a
        # few looks, and the drill's own count in its lines.
        on_map = max(len(page.tagged("Enemy")) for _ in range(5))
    finally:
        page.close()
    kills_a_frame = 10 if arsenal else 0
    slow = f", CPU throttled {throttle}x" if throttle > 1 else ""
    check(on_map >= enemies - kills_a_frame, f"{enemies} enemies on the map{slow} ({on_map} between two frames)")
    check(len(lines) == HORDE_LINES and all(f"Horde drill: {enemies} enemies" in line for line in lines),
          f"the drill reports its frame rate for {5 * HORDE_LINES} s of battle{slow}, with the horde whole")
    for n, line in enumerate(lines):
        print(f"  {5 * n:2d}-{5 * n + 5:2d} s{slow}: {line}")
    figure = [drill_fps(line) for line in lines[HORDE_FIGURE]]
    print(f"  seconds 20-30{slow}: {min(figure):.1f}-{max(figure):.1f} frames a second")
    return lines


def run_horde(url, enemies, arsenal):
    query = f"?horde={enemies}" + ("&arsenal=1" if arsenal else "")
    print(f"horde: {query}")
    lines = horde_battle(url, query, enemies, arsenal, 1)
    # A slow phone: the CPU 4x slower, in a battle of its own.
    horde_battle(url, query, enemies, arsenal, 4)
    return lines[-1]


def run_no_wasm(url):
    print("noWasm: a browser without WebAssembly")
    page = Page(url, 412, 915, no_wasm=True)
    try:
        page.wait_for("document.getElementById('problem').style.display === 'block'", 10, "no message shown")
        text = page.js("document.getElementById('problem').textContent")
        check("WebAssembly" in text, f"the page explains: \"{text}\"")
    finally:
        page.close()


def run_broken(url):
    print("broken: the game's scene is missing when it starts")
    page = Page(url, 412, 915)
    # Just before main runs, after the content has arrived.
    page.dt.call("Page.addScriptToEvaluateOnNewDocument", source="""
        Object.defineProperty(window, 'Module', {configurable: true, set(m) {
          var ready = m.onRuntimeInitialized;
          m.onRuntimeInitialized = function () { FS.unlink('/content/scenes/game.json'); if (ready) ready(); };
          Object.defineProperty(window, 'Module', {value: m, writable: true});
        }});""")
    page.dt.call("Page.reload")
    try:
        page.wait_for("document.getElementById('problem').style.display === 'block'", 20, "no message shown")
        text = page.js("document.getElementById('problem').textContent")
        check("could not start" in text, f"the page says so: \"{text}\"")
        page.read_console()
        check(any("cannot be loaded" in line for line in page.console), "the console says why")
    finally:
        page.close()


def served_files(folder):
    found = set()
    for at, _, names in os.walk(folder):
        found |= {os.path.relpath(os.path.join(at, n), folder) for n in names}
    extra, missing = found - PAGE_FILES, PAGE_FILES - found
    check(not extra and not missing, f"the served folder holds the page's {len(PAGE_FILES)} files alone" +
          (f" (extra: {', '.join(sorted(extra))}; missing: {', '.join(sorted(missing))})" if extra or missing else ""))


def download_size(folder):
    served_files(folder)
    sizes = {n: os.path.getsize(os.path.join(folder, n)) for n in sorted(PAGE_FILES)}
    total = sum(sizes.values())
    print("download: " + ", ".join(f"{n} {s / 1e6:.2f} MB" for n, s in sizes.items()) + f"; total {total / 1e6:.2f} MB")
    check(total <= MAX_DOWNLOAD, f"the page's download is at most 10 MB ({total / 1e6:.2f} MB)")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", default=os.path.join(ROOT, "build", "web", "page"))
    ap.add_argument("--shots", default="", help="write screenshots of the menu and the battle (web_menu.png, web_battle.png) here")
    ap.add_argument("--only", default="",
                    help="comma-separated: phone,hidden,private,offline,landscape,horde,noWasm,broken")
    ap.add_argument("--arsenal", action="store_true", help="also measure the horde with all twelve weapons on")
    args = ap.parse_args()
    if not os.path.exists(os.path.join(args.page, "hordefall.wasm")):
        print(f"no page in {args.page}: build it with cmake --preset web && cmake --build --preset web", file=sys.stderr)
        return 2
    wanted = set(filter(None, args.only.split(","))) or {
        "phone", "hidden", "private", "offline", "landscape", "horde", "noWasm", "broken"}
    server = serve(args.page)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    failed = []
    steps = [("size", lambda: download_size(args.page)),
             ("phone", lambda: run_phone(url, args.shots)),
             ("hidden", lambda: run_hidden(url)),
             ("private", lambda: run_private(url)),
             ("offline", lambda: run_offline(args.page)),
             ("landscape", lambda: run_landscape(url)),
             ("horde", lambda: run_horde(url, 500, False)),
             ("noWasm", lambda: run_no_wasm(url)),
             ("broken", lambda: run_broken(url))]
    if args.arsenal:
        steps.append(("horde", lambda: run_horde(url, 500, True)))
    try:
        for name, step in steps:
            if name != "size" and name not in wanted:
                continue
            try:
                step()
            except Failure as e:
                print(f"  FAILED: {e}", file=sys.stderr)
                failed.append(name)
            except (RuntimeError, OSError) as e:
                print(f"  FAILED: {name}: {e}", file=sys.stderr)
                failed.append(name)
    finally:
        server.shutdown()
    print("web tests: " + ("all passed" if not failed else "failed: " + ", ".join(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
