#!/usr/bin/env python3
"""Where the page's frame time goes: a CPU profile of a horde battle in headless Chromium.

    tools/web_profile.py [--page build/web-prof/page] [--query '?horde=500&arsenal=1']
                         [--throttle 4] [--at 5,40] [--seconds 5] [--top 30]

Plays the battle (PLAY from the menu), and at each time in --at (seconds of
battle) records a CPU profile of --seconds with the CPU throttled by
--throttle (1: not throttled). For each it prints the frame rate, the
objects on the map, the WebGL calls a frame (draw calls, texture binds, all
calls), where the time goes (drawing, the GL flush, physics, sound, saves,
the browser), and the functions with the most time of their own and the
most time with what they call; --cpu also traces the main thread's CPU time
a frame (run it on two pages in turn to compare builds). Function names need a page linked with
`-DHF_WEB_PROFILING=ON` (cmake/web.cmake); a plain page shows wasm-function[N].
"""
import argparse
import collections
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from web_check import serve  # noqa: E402
from web_test import Page, open_menu, play  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Counts the page's WebGL calls by name (wrapping each method of the context).
COUNT_GL = """
(function () {
  window.hfGl = {};
  [window.WebGLRenderingContext, window.WebGL2RenderingContext].forEach(function (C) {
    if (!C) return;
    Object.getOwnPropertyNames(C.prototype).forEach(function (name) {
      var d = Object.getOwnPropertyDescriptor(C.prototype, name);
      if (!d || typeof d.value !== 'function' || name === 'constructor') return;
      var f = d.value;
      C.prototype[name] = function () { hfGl[name] = (hfGl[name] || 0) + 1; return f.apply(this, arguments); };
    });
  });
})();"""


# Parts of a frame by a function on a sample's stack: the first part of this
# list found there takes the sample (so the renderer's GL flush is told apart
# from its sprite walk, and the physics from the rest of the frame).
PARTS = [
    ("idle", ["(idle)"]),
    ("garbage collection", ["(garbage collector)"]),
    ("sound mixing", ["SDL2.audio.scriptProcessorNode.onaudioprocess"]),
    ("saves to IndexedDB", ["reconcile", "storeRemoteEntry", "loadLocalEntry", "syncfs"]),
    ("GL flush (SDL to WebGL)", ["SDL_RenderFlush", "SDL_RenderPresent"]),
    ("store commit", ["engine::Prefs::Commit"]),
    ("physics", ["engine::PhysicsWorld::PhysicsStep"]),
    ("drawing (sprite walk, UI)", ["engine::Renderer::Render"]),
    ("rest of the frame", ["engine::Scene::RunFrame"]),
    ("browser outside JS (program)", ["(program)"]),
]
GLUE = ["invoke_", "js-to-wasm", "wasm-to-js", "getWasmTableEntry", "dynCall", "stackSave", "stackRestore",
        "_setThrew", "setThrew"]


def summarise(profile, top):
    nodes = {n["id"]: n for n in profile["nodes"]}
    parent = {}
    for n in profile["nodes"]:
        for c in n.get("children", []):
            parent[c] = n["id"]

    def name(n):
        f = n["callFrame"]
        return f["functionName"] or ("(anonymous " + os.path.basename(f.get("url", "")) + ")")

    own = collections.Counter()
    total = collections.Counter()
    for sample, delta in zip(profile["samples"], profile["timeDeltas"]):
        own[name(nodes[sample])] += delta
        seen = set()
        at = sample
        while at is not None:
            n = name(nodes[at])
            if n not in seen:
                seen.add(n)
                total[n] += delta
            at = parent.get(at)
    span = sum(profile["timeDeltas"]) or 1
    # Where the time goes, and how much of it is calls across the boundary.
    parts = collections.Counter()
    glue = 0
    for sample, delta in zip(profile["samples"], profile["timeDeltas"]):
        stack = []
        at = sample
        while at is not None:
            stack.append(name(nodes[at]))
            at = parent.get(at)
        parts[next((label for label, marks in PARTS for n in stack if any(n.startswith(m) for m in marks)),
                   "other")] += delta
        if any(stack[0].startswith(m) for m in GLUE):
            glue += delta
    print("    where the time goes: " + ", ".join(f"{label} {100 * t / span:.1f}%" for label, t in parts.most_common()))
    print(f"    of which calls between JavaScript and wasm (invoke_*, thunks, table): {100 * glue / span:.1f}%")
    print(f"    {span / 1000:.0f} ms sampled")
    print("    own time:")
    for n, t in own.most_common(top):
        print(f"      {100 * t / span:5.1f}%  {n}")
    print("    with what it calls:")
    for n, t in total.most_common(top):
        print(f"      {100 * t / span:5.1f}%  {n}")


def main_thread_cpu(page, seconds):
    """The page's main thread's CPU time a frame over `seconds` (a trace's
    thread times: unlike frame rates, barely moved by other work on the
    machine, and not by the throttling, which only stretches it)."""
    page.dt.call("Tracing.start", categories="toplevel", transferMode="ReportEvents")
    page.mark_frames()
    time.sleep(seconds)
    frames = max(1, page.js("window.hfFrames - hfMark[0]"))
    page.dt.send_only("Tracing.end")
    events = []
    for msg in page.dt.until_event("Tracing.tracingComplete"):
        if msg.get("method") == "Tracing.dataCollected":
            events += msg["params"]["value"]
        elif "method" in msg:
            page.dt.events.append(msg)  # the console's lines, kept for read_console
    main = {(e["pid"], e["tid"]) for e in events
            if e.get("ph") == "M" and e.get("name") == "thread_name" and e["args"].get("name") == "CrRendererMain"}
    tasks = sorted((e["ts"], e["dur"], e.get("tdur", 0)) for e in events
                   if (e["pid"], e["tid"]) in main and e.get("ph") == "X" and e.get("name") == "ThreadControllerImpl::RunTask")
    busy, end = 0, -1
    for ts, dur, tdur in tasks:
        if ts >= end:  # a task run inside another (a nested loop) is in that one's time already
            busy += tdur
            end = ts + dur
    return busy / 1000.0 / frames


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", default=os.path.join(ROOT, "build", "web-prof", "page"))
    ap.add_argument("--query", default="?horde=500&arsenal=1")
    ap.add_argument("--size", default="540x960")
    ap.add_argument("--throttle", type=float, default=4.0)
    ap.add_argument("--at", default="5,40", help="seconds of battle at which to profile, comma-separated")
    ap.add_argument("--seconds", type=float, default=5.0)
    ap.add_argument("--top", type=int, default=30)
    ap.add_argument("--cpu", action="store_true",
                    help="before each profile, trace the main thread's CPU time a frame (with the CPU not throttled, "
                         "the steadiest figure for comparing two builds side by side)")
    args = ap.parse_args()
    width, height = (int(v) for v in args.size.split("x"))
    server = serve(args.page)
    url = f"http://127.0.0.1:{server.server_address[1]}/index.html"
    page = Page(url + args.query, width, height, before_load=COUNT_GL)
    try:
        open_menu(page)
        play(page)
        started = time.monotonic()
        page.dt.call("Profiler.enable")
        page.dt.call("Profiler.setSamplingInterval", interval=200)
        page.dt.call("Emulation.setCPUThrottlingRate", rate=args.throttle)
        for at in (float(a) for a in args.at.split(",")):
            time.sleep(max(0.0, at - (time.monotonic() - started)))
            cpu = main_thread_cpu(page, args.seconds) if args.cpu else None
            page.js("window.hfGl = {}")
            page.mark_frames()
            page.dt.call("Profiler.start")
            time.sleep(args.seconds)
            profile = page.dt.call("Profiler.stop")["profile"]
            fps = page.frames_since_mark()
            frames = max(1, page.js("window.hfFrames - hfMark[0]"))
            gl = page.js("window.hfGl") or {}
            enemies = len(page.tagged("Enemy"))
            draws = sum(v for k, v in gl.items() if k.startswith("draw"))
            print(f"at {at:.0f} s of battle, CPU throttled {args.throttle:g}x: {fps:.1f} frames a second, "
                  f"{enemies} enemies; a frame: {draws / frames:.0f} draw calls, "
                  f"{gl.get('bindTexture', 0) / frames:.0f} texture binds, {sum(gl.values()) / frames:.0f} WebGL calls")
            if cpu is not None:
                print(f"    main thread: {cpu:.1f} ms of CPU a frame (traced over the {args.seconds:g} s before)")
            busiest = sorted(gl.items(), key=lambda kv: -kv[1])[:8]
            print("    WebGL calls a frame: " + ", ".join(f"{k} {v / frames:.0f}" for k, v in busiest))
            summarise(profile, args.top)
        page.read_console()
        for line in page.console:
            if "Horde drill:" in line:
                print("  " + line.split("info: ", 1)[-1])
    finally:
        page.close()
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
