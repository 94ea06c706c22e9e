#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The game on a 1920 × 1080 screen. Under a window manager (openbox, on an X
# server of the test's own): F11 shows the 800 × 600 frame at 1.8×, 1440 ×
# 1080 between black bars, with the picture the window showed at 1×; a click
# on a square of the scaled dungeon view walks the player to that square,
# as the headless plan drew it. Then without a window manager: F11 still
# covers the screen and every step puts a frame on it.
#
# Usage: scale_test.sh DREKMOR E2E_TRAVEL (shots of the screen land in
# $DREKMOR_E2E_SHOTS when it is set)
drekmor=$1
planner=$2
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
wm_session_start 1920x1080x24
unset DREKMOR_SCALE

"$planner" "$work/planned.png" > "$work/plan" || fail "no travel could be planned"
seed=$(awk '$1 == "seed" { print $2 }' "$work/plan")
read -r click_x click_y < <(awk '$1 == "click" { print $2, $3 }' "$work/plan")
read -r square_x square_y < <(awk '$1 == "square" { print $2, $3 }' "$work/plan")
steps=$(awk '$1 == "steps" { print $2 }' "$work/plan")
cut "$view_part" "$work/planned.png" "$work/planned-view.png"

# Points in the window's own coordinates: the manager's frame would shift
# screen ones.
new_game_wm() {
  xdotool mousemove --window "$1" 150 120 mousedown 1
  sleep 0.3
  xdotool mousemove --window "$1" 140 147
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
  xdotool mousemove --window "$1" 55 25 click 1
}
# Waits up to 5 s for the window to be W × H.
wait_size() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  for _ in $(seq 50); do
    eval "$(xdotool getwindowgeometry --shell "$1")"
    [ "$WIDTH" = "$2" ] && [ "$HEIGHT" = "$3" ] && return 0
    sleep 0.1
  done
  echo "the window is ${WIDTH}x$HEIGHT" >&2
  return 1
}
# The screen's 1440 × 1080 frame, brought back to 800 × 600 to compare with
# what the window showed at 1×.
frame_of_screen() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop 1440x1080+240+0 +repage -filter box -resize '800x600!' "$1"
}
# Whether a part (W H X Y) of a picture is all black.
black() {
  [ "$(convert "$2" -crop "$(awk '{ print $1 "x" $2 "+" $3 "+" $4 }' <<< "$1")" +repage \
    -format "%[fx:maxima.r+maxima.g+maxima.b]" info:)" = 0 ]
}
# The same for pictures brought back from 1.8×: the blends at the squares'
# edges are allowed for.
near() { { compare -metric AE -fuzz 20% "$1" "$2" null: 2>&1 || true; } | awk '{ printf "%d", $1 }'; }
shot() { [ -n "${DREKMOR_E2E_SHOTS:-}" ] && cp "$work/screen.png" "$DREKMOR_E2E_SHOTS/$1.png"; true; }

# --- under a window manager ------------------------------------------------
start_game --seed "$seed"
new_game_wm "$(game_window "Setup Drekmor")"
game=$(game_window "Drekmor")
focus "$game"
sleep 0.5
wait_size "$game" 800 600 || fail "the game did not open at 800 × 600 on 1920 × 1080"
awk '$1 == "key" { print $2 }' "$work/plan" | while read -r key; do
  xdotool key "$key"
  sleep 0.08
done
sleep 0.5
import -window "$game" "$work/one.png"

xdotool key F11
wait_size "$game" 1920 1080 || fail "F11 did not fill the screen"
sleep 0.7
frame_of_screen "$work/full.png"
shot full-1.8
black "240 1080 0 0" "$work/screen.png" || fail "the bar left of the frame is not black"
black "240 1080 1680 0" "$work/screen.png" || fail "the bar right of the frame is not black"
black "1 1080 240 0" "$work/screen.png" && fail "the frame does not start at column 240"
black "1 1080 1679 0" "$work/screen.png" && fail "the frame does not reach column 1679"
# Sharp scaling blends only at the squares' edges: brought back to 1×, the
# picture is the window's but for a few pixels.
d=$(near "$work/full.png" "$work/one.png")
[ "$d" -le 2400 ] || fail "in full screen the frame differs from the 1× window in $d pixels"

# The square the plan clicks, at 1.8× from column 240: the middle of its pixel.
sx=$((240 + (click_x * 18 + 9) / 10))
sy=$(((click_y * 18 + 9) / 10))
xdotool mousemove "$sx" "$sy" click 1
for _ in $(seq $((steps + 30))); do
  sleep 0.1
  frame_of_screen "$work/full.png"
  cut "$view_part" "$work/full.png" "$work/view.png"
  [ "$(near "$work/view.png" "$work/planned-view.png")" -le 1200 ] && break
done
shot walked-1.8
d=$(near "$work/view.png" "$work/planned-view.png")
[ "$d" -le 1200 ] || fail "a click at $sx,$sy did not walk to $square_x,$square_y ($d pixels differ)"

xdotool key F11
wait_size "$game" 800 600 || fail "F11 again did not give the window back"
# Resized freely, to 1.5×: the frame fills the window, and the size is kept.
xdotool windowsize "$game" 1200 900
wait_size "$game" 1200 900 || fail "the window did not take 1200 × 900 (it snapped)"
sleep 0.7
import -window "$game" "$work/resized.png"
convert "$work/resized.png" -filter box -resize '800x600!' "$work/resized-x1.png"
d=$(near "$work/resized-x1.png" "$work/planned.png")
[ "$d" -le 2400 ] || fail "at 1200 × 900 the frame differs from the 1× picture in $d pixels"
cp "$work/resized.png" "$work/screen.png" && shot resized-1.5
xdotool key ctrl+q
game_ended
grep -q '^window_size = 1200x900$' "$XDG_CONFIG_HOME/drekmor/drekmor.conf" \
  || fail "the size was not kept: $(cat "$XDG_CONFIG_HOME/drekmor/drekmor.conf")"
# The next start opens every window at that factor: the dialog too.
start_game --seed "$seed"
setup=$(game_window "Setup Drekmor")
wait_size "$setup" 527 527 || fail "the new-game dialog did not open at 1.5×"
kill "$game_pid" 2> /dev/null || true
wait "$game_pid" 2> /dev/null || true
game_pid=
rm "$XDG_CONFIG_HOME/drekmor/drekmor.conf"

# --- without a window manager ------------------------------------------------
kill "$wm"
wait "$wm" 2> /dev/null
wm=
sleep 0.5
start_game --seed "$seed"
new_game_in "$(game_window "Setup Drekmor")"
game=$(game_window "Drekmor")
focus "$game"
sleep 0.5
xdotool key F11
wait_size "$game" 1920 1080 || fail "without a window manager F11 did not fill the screen"
sleep 0.5
import -window root "$work/before.png"
black "240 1080 0 0" "$work/before.png" || fail "without a window manager the left bar is not black"
black "1440 1080 240 0" "$work/before.png" && fail "without a window manager no frame is shown"
shown=0
for key in KP_4 KP_6 KP_4 KP_6 KP_4 KP_6 KP_4 KP_6; do
  xdotool key "$key"
  sleep 0.3
  import -window root "$work/after.png"
  [ "$(differing "$work/after.png" "$work/before.png")" -gt 100 ] && shown=$((shown + 1))
  mv "$work/after.png" "$work/before.png"
done
[ "$shown" = 8 ] || fail "without a window manager only $shown of 8 steps showed on screen"
xdotool key F11
wait_size "$game" 800 600 || fail "without a window manager F11 again did not give the window back"
xdotool key ctrl+q
game_ended
echo "e2e scale: F11 at 1.8× on 1920 × 1080, a click walked to $square_x,$square_y; full screen without a window manager shows every step"
