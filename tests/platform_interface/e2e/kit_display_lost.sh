#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The display going away, and the signals that end a program, while windows
# run: the program ends within a few seconds, by itself (never by the signal),
# and says why when the display went.
#
# Usage: kit_display_lost.sh KIT_DEMO DREKMOR
set -u
# Job control: programs started in the background keep SIGINT (a script
# would start them with it ignored).
set -m
demo="$1"
drekmor="$2"
work=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    xserver_stop
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- standard error:"
    cat "$work/err" 2>/dev/null
    exit 1
}

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work"
mkdir -p "$HOME"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER DREKMOR_HEADLESS

# A server of our own on a free display, started again for each case.
source "$(dirname "${BASH_SOURCE[0]}")/../../xserver.sh"
start_x() { xserver_start -screen 0 1024x768x24 || fail "Xvfb did not start"; }
stop_x() { xserver_stop; }

source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/dialogs.sh"

# Waits up to 5 s for the program to end and sets `status`.
wait_end() {
    status=""
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "threads left: $(ls /proc/"$pid"/task 2>/dev/null | wc -l)" >>"$work/err"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        pid=""
        fail "$1: still running 5 s later"
    fi
    wait "$pid"
    status=$?
    pid=""
}

expect_lost_line() {
    [ "$status" -ne 0 ] || fail "$1: exit status 0"
    [ "$status" -lt 128 ] || fail "$1: ended by signal $((status - 128))"
    grep -q "^lost the connection to the display $DISPLAY: ." "$work/err" \
        || fail "$1: no line saying the display was lost"
    [ "$(grep -c "^lost the connection" "$work/err")" -eq 1 ] || fail "$1: said so more than once"
    ! grep -q "^X connection to\|^XIO:" "$work/err" || fail "$1: Xlib's own handler ran"
}

# Drekmor with a game running: the class chosen from its menu, then Generate.
start_game() {
    "$drekmor" --seed 7 >"$work/out" 2>"$work/err" &
    pid=$!
    local dialog
    dialog=$(window "Setup Drekmor" "$pid") || fail "$1: no setup window"
    sleep 0.3
    new_game_in "$dialog"
    game=$(window "Drekmor" "$pid") || fail "$1: no game window"
    sleep 0.3
}

# 1. The small kit program loses its display.
start_x
"$demo" >"$work/out" 2>"$work/err" &
pid=$!
window "Kit test" "$pid" >/dev/null || fail "kit demo: no window"
sleep 0.3
stop_x
wait_end "kit demo, display lost"
expect_lost_line "kit demo, display lost"

# 2. The game loses its display in the middle of a game.
start_x
start_game "game, display lost"
xdotool key Right Down
sleep 0.2
stop_x
wait_end "game, display lost"
expect_lost_line "game, display lost"

# 3. SIGTERM in the middle of a game, then SIGINT with an alert waiting for
#    its button: both end the program by itself.
start_x
start_game "game, SIGTERM"
kill -TERM "$pid"
wait_end "game, SIGTERM"
[ "$status" -lt 128 ] || fail "game, SIGTERM: ended by the signal, not by itself"

start_game "alert, SIGINT"
xdotool key F1
window "Keys" "$pid" >/dev/null || fail "alert, SIGINT: no alert"
sleep 0.3
kill -INT "$pid"
wait_end "alert, SIGINT"
[ "$status" -lt 128 ] || fail "alert, SIGINT: ended by the signal, not by itself"
stop_x
echo "PASS"
