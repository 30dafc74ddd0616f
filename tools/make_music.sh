#!/usr/bin/env bash
# Renders the game's music from its scores: content/music/src/<name>.abc ->
# MIDI (abc2midi) -> 44.1 kHz stereo (FluidSynth with the General MIDI
# soundfont) -> a seamless loop -> Ogg Vorbis in content/music/<name>.ogg.
# The rendered files are committed, so a build needs none of these tools.
#
# A loop without a seam: each score is a whole number of bars, and the
# reverb and release that ring past its end are folded back onto its start,
# which is what the listener hears when the loop comes round.
#
# Usage: tools/make_music.sh [NAME...]   (default: every score)
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v abc2midi >/dev/null || need+=(abcmidi)
command -v fluidsynth >/dev/null || need+=(fluidsynth)
[ -f /usr/share/sounds/sf2/FluidR3_GM.sf2 ] || need+=(fluid-soundfont-gm)
command -v oggenc >/dev/null || need+=(vorbis-tools)
command -v ffmpeg >/dev/null || need+=(ffmpeg)
if [ "${#need[@]}" -gt 0 ]; then
  sudo_=""
  [ "$(id -u)" -ne 0 ] && sudo_="sudo"
  $sudo_ apt-get install -y "${need[@]}"
fi

soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
rate=44100
# Integrated loudness of each file; the scenes' volumes place it in the mix.
target_lufs=-14
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

names=("$@")
if [ "${#names[@]}" -eq 0 ]; then
  for f in content/music/src/*.abc; do names+=("$(basename "$f" .abc)"); done
fi

for name in "${names[@]}"; do
  score="content/music/src/$name.abc"
  abc2midi "$score" -o "$work/$name.mid" >/dev/null
  fluidsynth -ni -q -r "$rate" -g 0.6 -F "$work/$name.raw.wav" "$soundfont" "$work/$name.mid" >/dev/null
  # The loop's length from the score: bars x beats a bar x seconds a beat.
  python3 tools/music_loop.py "$score" "$work/$name.raw.wav" "$work/$name.loop.wav"
  measured="$(ffmpeg -hide_banner -nostats -i "$work/$name.loop.wav" -af ebur128 -f null - 2>&1 |
    awk '/Integrated loudness:/ {getline; print $2}')"
  gain="$(python3 -c "print(10 ** (($target_lufs - ($measured)) / 20))")"
  python3 tools/music_loop.py --gain "$gain" "$work/$name.loop.wav" "$work/$name.final.wav"
  oggenc -Q -q 1 -o "content/music/$name.ogg" "$work/$name.final.wav"
  echo "$name: $(python3 tools/music_loop.py --info "$work/$name.final.wav"), ${measured} LUFS before the gain of $gain"
done
