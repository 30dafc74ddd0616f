#!/usr/bin/env python3
"""The include checker on small trees: each case is one include that the
rules allow or refuse, in the flat layout and in module folders."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_includes  # noqa: E402

# A few engine files, flat as today and in folders as after the move.
FLAT = ["platform/scene.h", "platform/prefs.h", "platform/renderer.h", "platform/runner.h",
        "platform/ui_button.h", "platform/physics.h", "platform/input.h"]
MOVED = ["platform/core/scene.h", "platform/store/prefs.h", "platform/render/renderer.h",
         "platform/host/runner.h", "platform/ui/ui_button.h", "platform/physics/physics.h",
         "platform/input/input.h"]

# (includer, included, the problem's words or None when allowed); paths under
# src/ with the flat names, rewritten for the moved layout.
CASES = [
    ("platform/ui_button.h", "platform/scene.h", None),            # down a floor
    ("platform/runner.h", "platform/ui_button.h", None),           # host above ui
    ("platform/scene.h", "platform/renderer.h", "runs up"),        # core reaching render
    ("platform/physics.h", "platform/input.h", "runs sideways"),   # siblings on one floor
    ("platform/scene.h", "battle/hub.h", "the engine includes game code"),
    ("platform/scene.h", "platform/engine.h", "which is for game code"),
    ("battle/hub.h", "platform/engine.h", None),
    ("battle/hub.h", "platform/scene.h", None),                    # named by engine.h
    ("battle/hub.h", "platform/runner.h", "does not offer"),       # the host's internals
    ("battle/hub.h", "shared/keys.h", None),
    ("battle/hub.h", "game_types.h", "the executable's"),
    ("shared/keys.h", "battle/hub.h", "sits under the subsystems"),
    ("shared/keys.h", "platform/ui_button.h", None),
    ("main.cpp", "platform/runner.h", None),                       # the executable may
]


def moved(path):
    return MOVED[FLAT.index(path)] if path in FLAT else path


class IncludeRules(unittest.TestCase):
    def check_tree(self, layout, includer, included):
        with tempfile.TemporaryDirectory() as tmp:
            src = Path(tmp) / "src"
            files = layout + ["platform/engine.h", "battle/hub.h", "shared/keys.h", "game_types.h", "main.cpp"]
            for f in files:
                (src / f).parent.mkdir(parents=True, exist_ok=True)
                (src / f).write_text("#pragma once\n")
            engine_side = [f for f in layout if "runner" not in f]
            (src / "platform/engine.h").write_text("".join(f'#include "{f}"\n' for f in engine_side))
            with open(src / includer, "a") as out:
                out.write(f'#include "{included}"\n')
            problems, _, _ = check_includes.check(Path(tmp))
            return problems

    def test_each_rule_flat_and_moved(self):
        for layout, rename in ((FLAT, lambda p: p), (MOVED, moved)):
            for includer, included, problem in CASES:
                with self.subTest(layout=layout[0], includer=includer, included=included):
                    problems = self.check_tree(layout, rename(includer), rename(included))
                    if problem is None:
                        self.assertEqual(problems, [])
                    else:
                        self.assertEqual(len(problems), 1, problems)
                        self.assertIn(problem, problems[0])

    def test_a_file_no_rule_places_is_refused(self):
        problems = self.check_tree(FLAT + ["platform/mystery.h"], "battle/hub.h", "shared/keys.h")
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("no engine module places", problems[0])

    def test_new_files_are_placed_by_their_prefix(self):
        for name, module in (("render_cache.h", "render"), ("painter.cpp", "render"),
                             ("partial_redraw.h", "render"), ("application.h", "host"),
                             ("ui_toast.h", "ui"), ("voice.h", "audio"), ("physics_stats.h", "physics"),
                             ("scene_systems.cpp", "core"), ("mystery.h", None)):
            with self.subTest(name=name):
                self.assertEqual(check_includes.module_for_name(name), module)

    def test_the_tree_keeps_the_rules(self):
        problems, _, _ = check_includes.check(Path(__file__).resolve().parent.parent)
        self.assertEqual(problems, [])


if __name__ == "__main__":
    unittest.main()
