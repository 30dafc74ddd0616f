#!/usr/bin/env bash
# shellcheck disable=SC2034,SC2154  # the sourcing tool sets and uses these names
# Pieces for driving the game in a window under Xvfb, sourced by the tools
# that measure it there (idle_cost.sh, horde_drill.sh). Not run on its own.
#
# The sourcing tool sets `tool` (its name, for messages), `game` and `work`
# (a scratch folder it removes), then calls start_xvfb DISPLAY; launch ARGS...
# starts the game (game_pid) on a fresh store in $work/store, logging to
# $work/game.log; find_window sets `win`; tap WIN X Y taps canvas pixels;
# stop ends the game. game_window_cleanup, run on exit, stops both.

xvfb_pid=
game_pid=
win=

need_tools() {
    for t in "$@"; do
        command -v "$t" >/dev/null || { echo "$tool: $t is missing" >&2; exit 2; }
    done
    [[ -x $game ]] || { echo "$tool: no game at $game (build it first)" >&2; exit 2; }
}

game_window_cleanup() {
    [[ -n $game_pid ]] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}

start_xvfb() {
    Xvfb "$1" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$1
    for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && return; sleep 0.1; done
    echo "$tool: Xvfb did not start on $1 (taken?)" >&2
    cat "$work/xvfb.log" >&2
    exit 1
}

# Starts the game on a fresh store; sets game_pid.
launch() {
    rm -rf "$work/store"
    mkdir -p "$work/store"
    "$game" --seed 7 --no-ads --size 540x960 --store "$work/store/prefs.db" "$@" \
        >"$work/game.log" 2>&1 &
    game_pid=$!
}

# The game's window, once it has settled (a window made and dropped at
# start-up, while the renderer is chosen, does not count).
find_window() {
    win=
    for _ in $(seq 100); do
        for id in $(xdotool search --pid "$game_pid" 2>/dev/null); do
            xdotool getwindowgeometry "$id" >/dev/null 2>&1 && win=$id && break
        done
        [[ -n $win ]] && break
        sleep 0.1
    done
    [[ -n $win ]] || { echo "$tool: the game opened no window" >&2; cat "$work/game.log" >&2; exit 1; }
}

stop() {
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
    game_pid=
}

# A tap at canvas pixels (1080x1920), which the 540x960 window shows at half size.
tap() {
    xdotool mousemove --window "$1" $(($2 / 2)) $(($3 / 2)) mousedown 1
    sleep 0.1
    xdotool mouseup 1
    xdotool mousemove 1200 1000  # off the window: no hover
}

# Where the player's way into a battle taps, in canvas pixels.
readonly home_tab_x=540 home_tab_y=1814 play_x=540 play_y=1525

# The median of the numbers on stdin ("-" for none).
median() { tr ' ' '\n' | awk '$1 != "" && $1 != "-"' | sort -g | awk '{v[NR] = $1} END {print !NR ? "-" : (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
