#!/usr/bin/env bash
# The windowed horde drill as a player starts it: runs the game under Xvfb
# (540x960, SDL's software renderer) with --horde ENEMIES --horde-arsenal,
# taps the home tab and PLAY, lets the battle run SECONDS and prints the
# drill's 5-second readings ("Horde drill: N enemies, X frames a second")
# with their minimum and median, and the CPU the game took after the first
# 5 s (its share of one core: the headroom left under the 60 fps cap).
#
#   tools/horde_drill.sh [GAME] [ENEMIES] [SECONDS] [DISPLAY]
#
# GAME defaults to build/release/src/hordefall, ENEMIES to 2000, SECONDS to
# 60, DISPLAY to :47. With DRILL_SHOTS=DIR the window is saved there as a PNG
# 5 s into the battle and as it ends; with DRILL_PERF=DIR, `perf record
# -g` profiles the battle's first 5 s (start.data) and 10 s from 40 s in
# (late.data), with DRILL_PERF_ARGS in place of -g if set (`--call-graph
# dwarf` for stacks through SDL); the profiler slows those readings. Needs Xvfb and xdotool
# (ImageMagick's import for the pictures, perf for the profiles).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/release/src/hordefall}
enemies=${2:-2000}
seconds=${3:-60}
display=${4:-:47}

tool=horde_drill
# shellcheck source=tools/game_window.sh
source "$root/tools/game_window.sh"
need_tools Xvfb xdotool

work=$(mktemp -d "${TMPDIR:-/tmp}/horde_drill.XXXXXX")
trap game_window_cleanup EXIT
start_xvfb "$display"

shot() { [[ -z ${DRILL_SHOTS:-} ]] || { mkdir -p "$DRILL_SHOTS" && import -window "$win" "$DRILL_SHOTS/$1.png"; }; }
profile() {  # profile NAME SECONDS (or just wait them out)
    [[ -z ${DRILL_PERF:-} ]] && { sleep "$2"; return; }
    mkdir -p "$DRILL_PERF"
    # shellcheck disable=SC2086  # DRILL_PERF_ARGS is a list of options
    perf record ${DRILL_PERF_ARGS:--g} -o "$DRILL_PERF/$1.data" -p "$game_pid" -- sleep "$2" >/dev/null 2>&1 || true
}
readings() { grep -c 'Horde drill: [0-9]* enemies' "$work/game.log" || true; }

launch --horde "$enemies" --horde-arsenal
sleep 9  # the splash loads and hands over to the menu, on the shop tab
find_window
# The home tab, then PLAY; once more if no reading comes (a busy machine may
# still have been loading the menu).
for attempt in 1 2 3; do
    tap "$win" "$home_tab_x" "$home_tab_y"
    sleep 1
    tap "$win" "$play_x" "$play_y"
    started=$(date +%s)
    profile start 5
    shot start
    for _ in $(seq 10); do (($(readings) > 0)) && break 2; sleep 1; done
    ((attempt < 3)) && echo "$tool: no battle after tapping PLAY, tapping again" >&2
done

cpu_ticks() { awk '{print $14 + $15}' "/proc/$game_pid/stat"; }
cpu0=$(cpu_ticks)
wall0=$(date +%s.%N)

# A reading every 5 s of the battle; a slow machine gets twice the time.
want=$((seconds / 5))
late_done=
while (($(readings) < want)); do
    elapsed=$(($(date +%s) - started))
    if [[ -z $late_done ]] && ((elapsed >= 40)) && ((seconds > 40)); then
        [[ -n ${DRILL_PERF:-} ]] && profile late 10
        late_done=1
        continue
    fi
    if ((elapsed > 2 * seconds + 30)); then
        echo "$tool: only $(readings) of $want readings after ${elapsed}s" >&2
        break
    fi
    kill -0 "$game_pid" 2>/dev/null || { echo "$tool: the game stopped" >&2; cat "$work/game.log" >&2; exit 1; }
    sleep 1
done
shot end
cpu=$(awk -v a="$cpu0" -v b="$(cpu_ticks)" -v w0="$wall0" -v w1="$(date +%s.%N)" -v hz="$(getconf CLK_TCK)" \
    'BEGIN {printf "%.0f", (b - a) / hz / (w1 - w0) * 100}')
stop

fps=$(grep -o 'Horde drill: [0-9]* enemies, [0-9.]* frames a second' "$work/game.log" |
    awk '{print $5}' | head -n "$want" | tr '\n' ' ')
[[ -n $fps ]] || { echo "$tool: the drill logged no reading" >&2; cat "$work/game.log" >&2; exit 1; }
echo "readings: $fps"
echo "first: ${fps%% *}  min: $(tr ' ' '\n' <<<"$fps" | awk 'NF' | sort -g | head -n1)  median: $(median <<<"$fps")"
echo "CPU after the first 5 s: $cpu % of a core (frames are capped at 60 a second)"
echo "after the first: min $(tr ' ' '\n' <<<"${fps#* }" | awk 'NF' | sort -g | head -n1)  median $(median <<<"${fps#* }")"
