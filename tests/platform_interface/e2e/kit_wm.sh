#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The kit under a real window manager (openbox, started here, on an X server of
# the test's own): an alert stays above the window that opened it when that
# window is clicked; the window icon is set; a window at 2× and in full screen
# (F11) shows the 1× frame's pixels multiplied, and clicks at scaled positions
# land on the controls under them.
# Usage: kit_wm.sh KIT_DEMO
set -u
app="$1"
work=$(mktemp -d)
out="$work/out.txt"
pid="" wm=""
: >"$out"

cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    xserver_stop
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    echo "--- program output:"
    cat "$out"
    exit 1
}

source "$(dirname "${BASH_SOURCE[0]}")/../../xserver.sh"
xserver_start -screen 0 1600x1200x24 || fail "no X server"
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id" || fail "openbox did not start"

source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/dialogs.sh"

start() {
    DREKMOR_SCALE=$1 "$app" >>"$out" 2>&1 &
    pid=$!
    win=$(window "Kit test" "$pid") || fail "the window did not appear"
    sleep 0.7
}

# The demo's panel is made but never shown, and a quit waits for it (the
# kit's other test shows it first); this test is about windows, so it ends
# the program outright.
stop() {
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
}

geometry() {
    eval "$(xdotool getwindowgeometry --shell "$win")"
}

# Waits up to 3 s for the window to become `width` pixels wide.
wait_width() {
    for _ in $(seq 1 30); do
        geometry
        [ "$WIDTH" = "$1" ] && return 0
        sleep 0.1
    done
}

hex() { printf '0x%x' "$1"; }

# --- 1×: the icon, the alert above its parent -----------------------------
start 1
geometry
[ "$WIDTH" = 320 ] && [ "$HEIGHT" = 120 ] || fail "at 1× the window is ${WIDTH}x$HEIGHT"
xprop -id "$win" _NET_WM_ICON | grep -q "Icon (16 x 16)" || fail "no window icon"
import -window "$win" "$work/one.png" || fail "no screenshot"

xdotool windowactivate --sync "$win" 2>/dev/null
xdotool key ctrl+a
alert=$(window "Drekmor" "$pid") || fail "the alert did not appear, or not titled Drekmor"
sleep 0.5
xprop -id "$alert" WM_TRANSIENT_FOR | grep -qi "$(hex "$win")" \
    || fail "the alert is not transient for its window: $(xprop -id "$alert" WM_TRANSIENT_FOR)"
xprop -id "$alert" _NET_WM_WINDOW_TYPE | grep -q "_NET_WM_WINDOW_TYPE_DIALOG" \
    || fail "the alert is no dialog: $(xprop -id "$alert" _NET_WM_WINDOW_TYPE)"
# A click on the main window, away from the alert, leaves the alert on top.
geometry
xdotool mousemove $((X + 5)) $((Y + 110)) click 1
sleep 0.7
top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*, //; s/.*# //')
[ "$((top))" = "$alert" ] || fail "after a click on its window the alert is not on top ($top)"
# Enter on the alert answers it (again, should the keyboard not have been
# there yet).
for _ in 1 2 3; do
    timeout 3 xdotool windowactivate --sync "$alert" 2>/dev/null
    xdotool key Return
    wait_for_lines "^alert answered$" 1 && break
done
grep -q "^alert answered$" "$out" || fail "the alert did not answer"
stop

# --- 2×: the same pixels, each a 2 × 2 square; clicks scaled back ----------
start 2
geometry
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 240 ] || fail "at 2× the window is ${WIDTH}x$HEIGHT"
import -window "$win" "$work/two.png" || fail "no screenshot at 2×"
convert "$work/one.png" -sample 200% "$work/one-x2.png"
diff=$(compare -metric AE "$work/one-x2.png" "$work/two.png" null: 2>&1)
[ "$diff" = 0 ] || fail "the 2× window differs from the 1× frame doubled in $diff pixels"
# The field at frame (150, 22), the OK button at (60, 75).
xdotool mousemove $((X + 300)) $((Y + 44)) click 1
sleep 0.3
xdotool type --delay 40 "big"
xdotool mousemove $((X + 120)) $((Y + 150)) click 1
wait_for_lines "^pressed: big$" 1 || fail "a click at 2× missed the button"

# --- full screen: 5× on 1600 × 1200, centred on black ----------------------
xdotool key F11
wait_width 1600
[ "$WIDTH" = 1600 ] && [ "$HEIGHT" = 1200 ] || fail "F11 gave ${WIDTH}x$HEIGHT, not the screen"
sleep 0.5
import -window root "$work/full.png" || fail "no screenshot in full screen"
# 320 × 120 at 5× is 1600 × 600, from row 300.
convert "$work/full.png" -crop 1600x600+0+300 +repage -sample 20% "$work/full-x1.png"
convert "$work/full.png" -crop 1600x300+0+0 +repage -format "%[fx:maxima.r+maxima.g+maxima.b]" info: \
    >"$work/border" || fail "no border"
[ "$(cat "$work/border")" = 0 ] || fail "the border above the frame is not black"
xdotool mousemove 300 $((300 + 375)) click 1
wait_for_lines "^pressed: big$" 2 || fail "a click in full screen missed the button"
# The frame below the field (which now holds text) is the 1× frame, × 4.
convert "$work/one.png" -crop 320x80+0+40 +repage "$work/one-rest.png"
convert "$work/full-x1.png" -crop 320x80+0+40 +repage "$work/full-rest.png"
diff=$(compare -metric AE "$work/one-rest.png" "$work/full-rest.png" null: 2>&1)
[ "$diff" = 0 ] || fail "full screen differs from the 1× frame below the field in $diff pixels"

xdotool key F11
wait_width 640
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 240 ] || fail "F11 again gave ${WIDTH}x$HEIGHT, not the window"
stop
echo "PASS"
