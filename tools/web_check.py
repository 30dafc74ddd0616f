#!/usr/bin/env python3
"""Opens the browser build in headless Chromium and reports what it did.

Serves build/web/page on 127.0.0.1, loads index.html through the DevTools
protocol (a tiny client below: the standard library has no WebSocket), prints
the page's console, the time to the first game frame and the frame rate, and
writes a screenshot.

    tools/web_check.py [--seconds 8] [--screenshot out.png] [--size 540x960]
                       [--tap S:X,Y ...] [--reload S]

Exits 1 when --reload finds that the stored counters did not survive.
"""
import argparse
import base64
import functools
import http.server
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class DevTools:
    """The smallest WebSocket client the DevTools protocol needs (text frames)."""

    def __init__(self, url):
        host_port, path = url[len("ws://"):].split("/", 1)
        host, port = host_port.split(":")
        self.sock = socket.create_connection((host, int(port)))
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /{path} HTTP/1.1\r\nHost: {host_port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        reply = b""
        while b"\r\n\r\n" not in reply:
            reply += self.sock.recv(1)
        if b" 101 " not in reply.split(b"\r\n")[0]:
            raise RuntimeError("DevTools refused the connection: " + reply.decode(errors="replace"))
        self.next_id = 0
        self.events = []

    def _send(self, text):
        data = text.encode()
        header = bytes([0x81])
        n = len(data)
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _exact(self, n):
        buf = b""
        while len(buf) < n:
            chunk = self.sock.recv(n - len(buf))
            if not chunk:
                raise RuntimeError("DevTools closed the connection")
            buf += chunk
        return buf

    def _receive(self):
        message = b""
        while True:
            b0, b1 = self._exact(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._exact(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._exact(8))[0]
            message += self._exact(n)
            if b0 & 0x80:
                return json.loads(message)

    def call(self, method, **params):
        self.next_id += 1
        wanted = self.next_id
        self._send(json.dumps({"id": wanted, "method": method, "params": params}))
        while True:
            msg = self._receive()
            if msg.get("id") == wanted:
                if "error" in msg:
                    raise RuntimeError(f"{method}: {msg['error']}")
                return msg.get("result", {})
            self.events.append(msg)

    def send_only(self, method, **params):
        """Sends a command whose reply comes after events (Tracing.end); see until_event."""
        self.next_id += 1
        self._send(json.dumps({"id": self.next_id, "method": method, "params": params}))

    def until_event(self, method):
        """The messages received up to and including the event `method`."""
        while True:
            msg = self._receive()
            yield msg
            if msg.get("method") == method:
                return

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        return result.get("result", {}).get("value")

    def drain_console(self, kinds=None):
        """The console lines since the last call; `kinds`, a list, gets each
        line's kind ("log", "warning", "error", "exception") in the same order."""
        lines = []
        for msg in self.events:
            if msg.get("method") == "Runtime.consoleAPICalled":
                args = msg["params"].get("args", [])
                lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
                if kinds is not None:
                    kinds.append(msg["params"].get("type", "log"))
            elif msg.get("method") == "Runtime.exceptionThrown":
                details = msg["params"]["exceptionDetails"]
                lines.append("exception: " + details.get("exception", {}).get("description", details.get("text", "")))
                if kinds is not None:
                    kinds.append("exception")
        self.events.clear()
        return lines


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder, port=0):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_chromium(width, height, profile, autoplay=True):
    port_sock = socket.socket()
    port_sock.bind(("127.0.0.1", 0))
    port = port_sock.getsockname()[1]
    port_sock.close()
    proc = subprocess.Popen(
        ["chromium", "--headless", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
         *(["--autoplay-policy=no-user-gesture-required"] if autoplay else []), f"--window-size={width},{height}",
         f"--remote-debugging-port={port}", f"--user-data-dir={profile}", "about:blank"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(100):
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list") as r:
                pages = [t for t in json.load(r) if t.get("type") == "page"]
            if pages:
                return proc, pages[0]["webSocketDebuggerUrl"]
        except OSError:
            pass
        time.sleep(0.1)
    proc.kill()
    raise RuntimeError("chromium did not open its DevTools port")


STORE_JSON = "window.Module && Module._hf_store_json ? JSON.parse(Module.UTF8ToString(Module._hf_store_json())) : null"


def check_reload(dt, wait):
    """Reloads the page once its saves reached the browser's storage; 1 when a counter changed."""
    before = dt.evaluate(STORE_JSON)
    for _ in range(50):
        if not dt.evaluate("!!(window.Module && (Module.hfSyncing || Module.hfSyncAgain || Module.hfSyncTimer))"):
            break
        time.sleep(0.1)
    dt.call("Page.reload", ignoreCache=False)
    time.sleep(wait)
    after = dt.evaluate(STORE_JSON)
    for line in dt.drain_console():
        print("console:", line)
    if not before or not after:
        print("reload: the game's store cannot be read", file=sys.stderr)
        return 1
    print("reload: stored before:", json.dumps(before["values"], sort_keys=True)[:600])
    counters = sorted(k for k in before["values"]
                      if any(w in k.lower() for w in ("coin", "gem", "level")))
    changed = [k for k in counters if after["values"].get(k) != before["values"][k]]
    for k in counters:
        print(f"reload: {k} {before['values'][k]} -> {after['values'].get(k)}")
    if not any(before["values"][k] for k in counters):
        print("reload: every counter is 0, so the check proves nothing: tap something that earns first", file=sys.stderr)
        return 1
    if before["inMemory"] or not counters or changed:
        print("reload: the stored counters did not survive" + (f" ({', '.join(changed)})" if changed else ""),
              file=sys.stderr)
        return 1
    print(f"reload: {len(counters)} stored counters survived")
    return 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", default=os.path.join(ROOT, "build", "web", "page"))
    ap.add_argument("--seconds", type=float, default=8.0)
    ap.add_argument("--size", default="540x960")
    ap.add_argument("--screenshot", default="")
    ap.add_argument("--reload", type=float, default=0.0, metavar="S",
                    help="then reload the page, wait S seconds and check that the stored coins, gems and level survived")
    ap.add_argument("--no-storage", action="store_true",
                    help="hide IndexedDB from the page, as some private windows do")
    ap.add_argument("--tap", action="append", default=[], metavar="S:X,Y",
                    help="touch the page at X,Y (CSS pixels) S seconds after loading; repeatable")
    args = ap.parse_args()
    width, height = (int(v) for v in args.size.split("x"))

    server = serve(args.page)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    with tempfile.TemporaryDirectory() as profile:
        proc, ws = start_chromium(width, height, profile)
        try:
            dt = DevTools(ws)
            dt.call("Runtime.enable")
            dt.call("Page.enable")
            # Counts the game's frames from the first one on.
            dt.call("Page.addScriptToEvaluateOnNewDocument", source="""
                window.hfFrames = 0; window.hfStart = performance.now();
                (function count() { if (window.Module && Module.calledRun) { if (!window.hfFirst)
                  window.hfFirst = performance.now() - window.hfStart; window.hfFrames++; }
                  requestAnimationFrame(count); })();""")
            if args.no_storage:
                dt.call("Page.addScriptToEvaluateOnNewDocument",
                        source="Object.defineProperty(window, 'indexedDB', {value: undefined});")
            dt.call("Page.navigate", url=url)
            started = time.monotonic()
            for tap in sorted(args.tap, key=lambda t: float(t.split(":")[0])):
                at, xy = tap.split(":")
                x, y = (float(v) for v in xy.split(","))
                time.sleep(max(0.0, float(at) - (time.monotonic() - started)))
                point = [{"x": x, "y": y, "id": 1}]
                dt.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
                time.sleep(0.1)
                dt.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
            time.sleep(max(0.0, args.seconds - (time.monotonic() - started)))
            first = dt.evaluate("window.hfFirst || null")
            frames = dt.evaluate("window.hfFrames")
            span = dt.evaluate("(performance.now() - window.hfStart - (window.hfFirst || 0)) / 1000")
            kept = dt.evaluate("window.Module ? [Module.hfStoreKept, Module.hfSyncs || 0] : null")
            for line in dt.drain_console():
                print("console:", line)
            print(f"first frame after {first:.0f} ms" if first else "no game frame")
            if kept:
                print(f"saves kept by the browser: {kept[0]}, copied to it {kept[1]} times")
            if first and span:
                print(f"{frames / span:.1f} frames a second over {span:.1f} s")
            if args.screenshot:
                shot = dt.call("Page.captureScreenshot", format="png")
                with open(args.screenshot, "wb") as f:
                    f.write(base64.b64decode(shot["data"]))
                print("screenshot:", args.screenshot)
            if args.reload:
                return check_reload(dt, args.reload)
        finally:
            proc.terminate()
            proc.wait(timeout=10)
            server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
