#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End-to-end test of the kit on a real X display (run under xvfb-run): the demo
# window gets real clicks and typing from xdotool; the test checks the button's
# reply on standard output and pixels of a screenshot.
set -u
app="$1"
work=$(mktemp -d)
out="$work/out.txt"
pid=""

fail() {
    echo "FAIL: $*"
    echo "--- program output:"
    cat "$out"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    exit 1
}

pixel() {
    convert "$work/shot.png" -format \
        "%[fx:int(255*p{$1,$2}.r+0.5)],%[fx:int(255*p{$1,$2}.g+0.5)],%[fx:int(255*p{$1,$2}.b+0.5)]" info:
}

"$app" >"$out" 2>&1 &
pid=$!

source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/dialogs.sh"
win=$(window "Kit test" "$pid") || fail "the window did not appear"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$win")"

# Type into the text field, then press the button with the mouse.
xdotool mousemove $((X + 150)) $((Y + 22)) click 1
sleep 0.3
xdotool type --delay 40 "Hello Drekmor"
sleep 0.5
import -window root "$work/shot.png" || fail "no screenshot"
xdotool mousemove $((X + 60)) $((Y + 75)) click 1
wait_for_lines "^pressed: Hello Drekmor$" 1 || fail "the button's reply did not come"

# Enter presses the default button wherever the focus is.
xdotool mousemove $((X + 150)) $((Y + 22)) click 1
sleep 0.2
xdotool key Return
wait_for_lines "^pressed: Hello Drekmor$" 2 || fail "Enter did not press the default button"

# A second window takes the keyboard when it comes up and hands it back when
# it goes, with the pointer over no window and no window manager to help.
xdotool key ctrl+p
sleep 0.5
xdotool search --onlyvisible --name '^Kit panel$' >/dev/null 2>&1 || fail "the panel did not appear"
xdotool mousemove 5 5
sleep 0.2
xdotool key Return
wait_for_lines "^panel closed$" 1 || fail "the shown panel did not get the keyboard"
sleep 0.3
xdotool key Return
wait_for_lines "^pressed: Hello Drekmor$" 3 || fail "the keyboard did not come back to the window"

# The screenshot shows the window's own pixels: its background colour beside
# the controls, and dark text on the light text field.
bg=$(pixel $((X + 5)) $((Y + 50)))
[ "$bg" = "40,90,160" ] || fail "background pixel is $bg, not 40,90,160"
dark=$(convert "$work/shot.png" -crop "150x20+$((X + 80))+$((Y + 12))" -colorspace Gray \
    -threshold 40% -format "%[fx:int(w*h*(1-mean)+0.5)]" info:)
[ "$dark" -ge 20 ] || fail "no typed text visible in the field ($dark dark pixels)"

# Drag from the red square to the green one: the yellow picture follows the
# pointer, the target gets the message and the source its reply.
xdotool mousemove $((X + 165)) $((Y + 75)) mousedown 1
sleep 0.2
for step in 1 2 3 4 5; do
    xdotool mousemove $((X + 165 + step * 20)) $((Y + 80))
    sleep 0.1
done
sleep 0.3
import -window root "$work/drag.png" || fail "no screenshot while dragging"
xdotool mouseup 1
wait_for_lines "^reply: 2$" 1 || fail "the drop was not answered"
grep -q "^dropped: 1$" "$out" || fail "the drop did not arrive"
under=$(convert "$work/drag.png" -format \
    "%[fx:int(255*p{$((X + 262)),$((Y + 77))}.r+0.5)],%[fx:int(255*p{$((X + 262)),$((Y + 77))}.g+0.5)],%[fx:int(255*p{$((X + 262)),$((Y + 77))}.b+0.5)]" info:)
[ "$under" = "255,224,0" ] || fail "no drag picture under the pointer ($under)"

# The command key (Ctrl) with Q quits the application cleanly.
xdotool key ctrl+q
for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the program did not quit"
wait "$pid"
status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "^quit$" "$out" || fail "Run did not return"
echo "PASS"
rm -rf "$work"
