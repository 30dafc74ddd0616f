#!/usr/bin/env bash
# Renders the game's mixed sound headless and measures it: a scripted session
# of MENU seconds on the home screen, then BATTLE seconds of a 500-enemy
# battle with all twelve weapons, captured from the mixer's output (SDL's disk
# audio driver, in real time) into OUT/mix.wav, then:
#   - peak, samples at full scale and integrated loudness of the menu and of the battle;
#   - for each effect, how far its loudest 20 ms stands over the battle music
#     in the octave band where the effect is strongest;
#   - a spectrogram of the battle (OUT/battle.png, with sox when installed).
# Fails when a sample reached full scale or the peak is over -1 dBFS.
#
# Usage: tools/mix_report.sh [--menu S] [--battle S] [--out DIR] [--game BINARY]
#   defaults: 20 s of menu, 60 s of battle, build/mix, build/release/src/hordefall
set -euo pipefail
cd "$(dirname "$0")/.."

menu=20
battle=60
out=build/mix
game=build/release/src/hordefall
while [ $# -gt 0 ]; do
  case "$1" in
    --menu) menu="$2"; shift 2 ;;
    --battle) battle="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --game) game="$2"; shift 2 ;;
    *) echo "usage: $0 [--menu S] [--battle S] [--out DIR] [--game BINARY]" >&2; exit 2 ;;
  esac
done
check="$(dirname "$game")/../tools/mixcheck/hf_mixcheck"
mkdir -p "$out"
rm -f "$out/prefs.db"*

# The splash takes 5 s; the menu theme starts when the home screen shows.
splash=6
cat > "$out/session.txt" <<END
wait $splash
click Canvas/NavigationBar/Home
wait $menu
click Canvas/MainMenu/Play
wait $battle
END
"$game" --headless --seed 1 --dt 0.0166667 --store "$out/prefs.db" --horde 500 --horde-arsenal \
  --sound-capture "$out/mix.wav" --script "$out/session.txt" > "$out/game.log" 2>&1

status=0
echo "menu:"
"$check" "$out/mix.wav" --from "$splash" --to "$((splash + menu))" --max-peak -1 || status=1
echo "battle:"
"$check" "$out/mix.wav" --from "$((splash + menu + 2))" --to "$((splash + menu + battle))" --max-peak -1 || status=1

# Each effect at the loudest volume a scene gives it (and the mixer's headroom
# for effects), against the music it is heard over at the music's own volume:
# the menu's sounds over the menu theme, the battle's over the battle theme.
if command -v oggdec >/dev/null; then
  oggdec -Q -o "$out/battle_theme.wav" content/music/battle_theme.ogg
  oggdec -Q -o "$out/menu_theme.wav" content/music/menu_theme.ogg
  python3 - "$out" "$check" <<'PY'
import glob, os, re, subprocess, sys
out, check = sys.argv[1], sys.argv[2]
EFFECTS_HEADROOM = 0.4  # Audio::kEffectsHeadroom
MENU_SOUNDS = {"click", "swoosh"}
volumes = {}
for f in glob.glob("content/scenes/*.json"):
    for clip, rest in re.findall(r'"clip": "clip:(\w+)"([^}]*)', open(f).read()):
        m = re.search(r'"volume": ([0-9.]+)', rest)
        volumes[clip] = max(volumes.get(clip, 0.0), float(m.group(1)) if m else 1.0)
music = {"battle_theme": volumes.pop("battle_theme"), "menu_theme": volumes.pop("menu_theme")}
for clip in sorted(volumes):
    path = f"content/sounds/{clip}.wav"
    if not os.path.exists(path):
        continue
    over = "menu_theme" if clip in MENU_SOUNDS else "battle_theme"
    gain = volumes[clip] * EFFECTS_HEADROOM
    line = subprocess.run([check, "--over-music", path, str(gain), f"{out}/{over}.wav", str(music[over])],
                          capture_output=True, text=True).stdout.strip()
    print(f"  {clip:13s} over the {over.replace('_', ' ')}: {line}")
PY
fi
if command -v sox >/dev/null; then
  sox "$out/mix.wav" -n trim "$((splash + menu))" 20 spectrogram -x 1200 -y 500 -t "battle mix" -o "$out/battle.png"
  echo "spectrogram: $out/battle.png"
fi
exit "$status"
