#!/usr/bin/env python3
"""Who may include whom in src/, checked from the #include lines.

  - The engine (src/platform) includes no game code.
  - Engine modules sit on floors; a module includes its own files and those of
    lower floors, never a higher one or a sibling on its own floor.
  - Game code (src/shared and the subsystems) reaches the engine only through
    platform/engine.h or a header that engine.h itself includes.
  - src/shared includes only the engine and itself.
  - The subsystems do not include the executable's files (those directly in src/).

A file's module is its folder (src/platform/<module>/...). A file still flat
in src/platform is placed by MODULE_OF and PREFIXES below; the folder move
reads the same table, so a new engine file is placed here once, for both.

Usage: tools/check_includes.py [--root DIR] [--graph]
"""
import argparse
import re
import sys
from collections import Counter
from pathlib import Path

# Floors from the bottom; a module on a floor includes only lower floors.
FLOORS = {
    "core": 1,
    "physics": 2, "input": 2, "audio": 2, "store": 2,
    "render": 3,
    "ui": 4,
    "web": 5,
    "host": 6,
}

# Engine files by stem (a .h and its .cpp share one).
MODULE_OF = {
    "core": ["asset_state", "object_index", "scene", "scene_object", "component", "component_list", "fields", "field_copy",
             "scene_file", "routine", "ref", "random", "log", "math", "json_depth", "echo_text"],
    "physics": ["physics", "collision_layers", "trigger_grid"],
    "input": ["input", "device"],
    "audio": ["audio", "audio_clip", "clip_media", "voice_pool", "peak_limiter"],
    "store": ["prefs", "store_journal"],
    # The canvas is the renderer's drawing surface: renderer, window, camera and
    # assets all measure in its pixels, so it sits with them, not with the UI.
    "render": ["renderer", "renderer_impl", "canvas", "sprite", "animator", "camera", "assets", "presentation",
               "preloader", "window", "window_memory", "gl_probe"],
    "ui": ["world_labels"],
    "host": ["command_line", "runner", "script", "script_hooks", "replay", "state_dump",
             "runner_web", "soak_bot", "demo", "demo_ui", "adverts", "adverts_card", "frame_pacer",
             "memory_trend", "sdl_event_feed", "player_message"],
    "web": ["page_hooks"],
}

# Files that are not in MODULE_OF yet, by the start of their name.
PREFIXES = [
    ("ui_", "ui"),
    ("render_", "render"), ("painter", "render"), ("partial_redraw", "render"),
    ("window_", "render"), ("asset", "render"), ("sprite_", "render"), ("camera_", "render"),
    ("canvas_", "render"),
    ("application", "host"), ("runner_", "host"), ("script_", "host"), ("replay_", "host"),
    ("demo_", "host"), ("adverts_", "host"),
    ("texture", "render"), ("font", "render"), ("resource", "render"),
    ("scene_", "core"), ("component_", "core"), ("field", "core"), ("routine_", "core"),
    ("system", "core"), ("handle", "core"),
    ("physics_", "physics"), ("trigger", "physics"), ("contact", "physics"), ("collision", "physics"),
    ("input_", "input"), ("audio_", "audio"), ("voice", "audio"), ("mix", "audio"),
    ("store_", "store"), ("prefs_", "store"),
]

# The game-facing header: game code includes it or what it includes.
ENGINE_HEADER = "platform/engine.h"

# Arrows known today that break the rules, being mended: in the engine,
# upward includes become hooks the higher module registers. By file name (the
# included "*" for any), so they read the same before and after the move; an
# arrow that is gone is reported, so the list only shrinks.
KNOWN_ARROWS: set[tuple[str, str]] = set()

SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def module_for_name(name):
    """The module a flat engine file belongs in, or None."""
    stem = name.split(".")[0]
    for module, stems in MODULE_OF.items():
        if stem in stems:
            return module
    for prefix, module in PREFIXES:
        if stem.startswith(prefix):
            return module
    return None


def engine_module(rel):
    """The module of a path under src/platform ("platform/..."), or None for
    a file no rule places; "engine" for the game-facing header."""
    parts = rel.split("/")
    if rel == ENGINE_HEADER:
        return "engine"
    if len(parts) > 2 and parts[1] in FLOORS:
        return parts[1]
    return module_for_name(parts[-1]) if len(parts) == 2 else None


def known(seen, includer, inc):
    """Whether includer -> inc is a known arrow (and remembers it was seen)."""
    for key in ((includer.name, Path(inc).name), (includer.name, "*")):
        if key in KNOWN_ARROWS:
            seen.add(key)
            return True
    return False


def includes_of(path):
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1)


def game_facing(src):
    engine = src / ENGINE_HEADER
    if not engine.exists():
        return {ENGINE_HEADER}
    return {ENGINE_HEADER} | {inc for _, inc in includes_of(engine) if inc.startswith("platform/")}


def check(root):
    """Returns (problems, arrows, gone): messages for each broken rule, a
    count of the include arrows between engine modules, and the known arrows
    that no longer exist."""
    src = root / "src"
    allowed = game_facing(src)
    problems, arrows, seen_known = [], Counter(), set()
    files = sorted(p for p in src.rglob("*") if p.suffix in SOURCE_SUFFIXES and "compat" not in p.parts)
    for path in files:
        rel = path.relative_to(src).as_posix()
        top = rel.split("/")[0]
        here = engine_module(rel) if top == "platform" else None
        if top == "platform" and here is None:
            problems.append(f"src/{rel}: no engine module places this file (add it to MODULE_OF in {Path(__file__).name})")
            continue
        for number, inc in includes_of(path):
            where = f"src/{rel}:{number}: "
            if not (src / inc).exists():
                continue  # beside its includer, or missing: the compiler's to report
            inc_top = inc.split("/")[0] if "/" in inc else ""
            if top == "platform":
                if inc_top != "platform":
                    problems.append(where + f"the engine includes game code ({inc})")
                    continue
                there = engine_module(inc)
                if there == "engine":
                    problems.append(where + f"the engine includes {ENGINE_HEADER}, which is for game code")
                    continue
                if here == "engine" or there is None or there == here:
                    continue
                arrows[(here, there)] += 1
                if FLOORS[there] >= FLOORS[here]:
                    if known(seen_known, path, inc):
                        continue
                    way = "up" if FLOORS[there] > FLOORS[here] else "sideways"
                    problems.append(where + f"{here} includes {there} ({inc}): that runs {way} the floors")
            elif "/" in rel:  # shared and the subsystems; files directly in src/ are the executable
                if known(seen_known, path, inc):
                    continue
                if inc_top == "platform" and inc not in allowed:
                    problems.append(where + f"game code includes {inc}, which {ENGINE_HEADER} does not offer")
                elif top == "shared" and inc_top not in ("platform", "shared"):
                    problems.append(where + f"shared includes {inc}: it sits under the subsystems")
                elif inc_top == "":
                    problems.append(where + f"a subsystem includes the executable's {inc}")
    return problems, arrows, sorted(KNOWN_ARROWS - seen_known)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent)
    parser.add_argument("--graph", action="store_true", help="print the arrows between engine modules")
    args = parser.parse_args()
    problems, arrows, gone = check(args.root)
    for includer, included in gone:
        print(f"note: the known arrow {includer} -> {included} is gone; drop it from KNOWN_ARROWS")
    if args.graph:
        for (a, b), n in sorted(arrows.items(), key=lambda kv: (FLOORS[kv[0][0]], kv[0])):
            mark = "" if FLOORS[b] < FLOORS[a] else "   <- runs up"
            print(f"{a:8} -> {b:8} {n:3}{mark}")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) break the rules (see CONVENTIONS.md, who may include what)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
