#!/usr/bin/env bash
# What the game costs when nobody plays: runs it windowed under Xvfb
# (540x960, SDL's software renderer) through the idle states a player leaves
# it in, and prints the CPU share of one core and the resident memory of each.
#
#   tools/idle_cost.sh [GAME] [SECONDS] [RUNS]
#
# GAME defaults to build/release/src/hordefall, SECONDS (per state) to 30,
# RUNS to 3; the table gives the median of the runs. CPU share is the
# process's own CPU time (all its threads) over the wall time of the state,
# so other load on the machine matters little. IDLE_DISPLAY picks the X
# display (default :227); with IDLE_SHOTS=DIR each state's window is also
# saved there as a PNG, to see that the taps went where they should;
# IDLE_STATES="home battle" measures only those states (the game still walks
# through the others, without waiting in them). Needs Xvfb, xdotool and
# ImageMagick's import for the pictures.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/build/release/src/hordefall}
seconds=${2:-30}
runs=${3:-3}
display=${IDLE_DISPLAY:-:227}
only=${IDLE_STATES:-}

tool=idle_cost
# shellcheck source=tools/game_window.sh
source "$root/tools/game_window.sh"
need_tools Xvfb xdotool

work=$(mktemp -d "${TMPDIR:-/tmp}/idle_cost.XXXXXX")
trap game_window_cleanup EXIT
start_xvfb "$display"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_mib() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

wanted() { [[ -z $only || " $only " == *" $1 "* ]]; }

# Measures the running game in state $1 for $seconds: "CPU% RSS" ("- -" for
# a state left out by IDLE_STATES).
measure() {
    local t0 t1 w0 w1
    wanted "$1" || { echo "- -"; return; }
    [[ -n ${IDLE_SHOTS:-} && $1 != hidden ]] && mkdir -p "$IDLE_SHOTS" && import -window "$win" "$IDLE_SHOTS/$1.png"
    t0=$(cpu_ticks "$game_pid")
    w0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(cpu_ticks "$game_pid")
    w1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" -v w0="$w0" -v w1="$w1" -v hz="$ticks" -v rss="$(rss_mib "$game_pid")" \
        'BEGIN {printf "%.2f %s\n", (b - a) / hz / (w1 - w0) * 100, rss}'
}

states=(shop home battle paused hidden horde500)
declare -A cpu rss
for run in $(seq "$runs"); do
    launch
    sleep 9  # the splash loads and hands over to the menu, on the shop tab
    find_window
    read -r c r < <(measure shop); cpu[shop]+="$c "; rss[shop]+="$r "
    tap "$win" "$home_tab_x" "$home_tab_y"  # the home tab
    sleep 3  # its art is rasterised as it is first drawn; then nobody touches it
    read -r c r < <(measure home); cpu[home]+="$c "; rss[home]+="$r "
    tap "$win" "$play_x" "$play_y"  # play
    sleep 3
    read -r c r < <(measure battle); cpu[battle]+="$c "; rss[battle]+="$r "
    xdotool key --window "$win" Escape  # pause
    sleep 3
    read -r c r < <(measure paused); cpu[paused]+="$c "; rss[paused]+="$r "
    xdotool windowunmap "$win"
    sleep 3
    read -r c r < <(measure hidden); cpu[hidden]+="$c "; rss[hidden]+="$r "
    stop

    wanted horde500 || { echo "run $run of $runs done" >&2; continue; }
    launch --horde 500
    sleep 9
    find_window
    tap "$win" "$home_tab_x" "$home_tab_y"
    sleep 1
    tap "$win" "$play_x" "$play_y"
    sleep 4  # the drill fills the map
    read -r c r < <(measure horde500); cpu[horde500]+="$c "; rss[horde500]+="$r "
    stop
    echo "run $run of $runs done" >&2
done

printf '%-10s %10s %12s   %s\n' state "CPU %" "RSS MiB" "(runs: CPU % / RSS MiB)"
for s in "${states[@]}"; do
    printf '%-10s %10s %12s   %s/ %s\n' "$s" "$(median <<<"${cpu[$s]:-}")" "$(median <<<"${rss[$s]:-}")" "${cpu[$s]:-}" "${rss[$s]:-}"
done
