# SPDX-License-Identifier: MIT
# Shared by the end-to-end scripts (source it): finding our windows on the X
# display and driving the new-game dialog with real input from xdotool.

# Waits up to 30 s (a loaded machine is slow) for a shown window by its exact title and prints its
# id. Gives up at once, saying why on standard error, when process PID ends.
# Usage: window TITLE PID
window() {
    local title=$1 pid=$2 id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "the program ended while waiting for '$title'" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "no window '$title'" >&2
    return 1
}

# Waits up to 30 s until the output file $out has `count` lines matching
# `pattern`. Usage: wait_for_lines PATTERN COUNT
wait_for_lines() {
    local pattern="$1" count="$2"
    for _ in $(seq 1 300); do
        [ "$(grep -c -- "$pattern" "$out")" -ge "$count" ] && return 0
        sleep 0.1
    done
    return 1
}

# A click at a point of the window. Usage: click_in ID X Y
click_in() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

# On the new-game dialog: the class menu pressed on its field and released on
# its one item, then Generate; while a game is kept to continue the dialog
# asks first, and the answer is the new game. Usage: new_game_in DIALOG
new_game_in() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + 150)) $((Y + 120)) mousedown 1
    sleep 0.3
    xdotool mousemove $((X + 140)) $((Y + 147))
    sleep 0.3
    xdotool mouseup 1
    sleep 0.3
    click_in "$1" 55 25
    local ask
    for _ in $(seq 50); do
        ask=$(xdotool search --onlyvisible --name "^New game\$" 2>/dev/null | head -n 1 || true)
        if [ -n "$ask" ]; then
            xdotool windowfocus "$ask" 2>/dev/null || true
            sleep 0.2
            xdotool key Return
            return 0
        fi
        xdotool search --onlyvisible --name "^Drekmor\$" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
}
