#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A blow's flash on the real screen: under a window manager (openbox, on an X
# server of the test's own) the real program walks to a monster and steps
# into it until the monsters' turn answers with a blow. Every pause is
# stretched (DREKMOR_SNOOZE_FACTOR), and while the flash lasts the window
# must show the dungeon view as the headless plan drew it at that moment: the
# splash over the level as the step left it. After the pause, the turn's end.
#
# Usage: flash_test.sh DREKMOR E2E_FIGHT (a shot of the window during the flash
# lands in $DREKMOR_E2E_SHOTS when it is set)
drekmor=$1
planner=$2
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
wm_session_start 1280x1024x24

"$planner" "$work/flash.png" "$work/final.png" 1 > "$work/plan" || fail "no fight could be planned"
seed=$(awk '$1 == "seed" { print $2 }' "$work/plan")
read -r flash_x flash_y < <(awk '$1 == "flash" { print $2, $3 }' "$work/plan")
cut "$view_part" "$work/flash.png" "$work/planned-flash.png"
cut "$view_part" "$work/final.png" "$work/planned-final.png"

# The new-game dialog as new_game_in drives it, with points in the window's
# own coordinates (the window manager's frame would shift screen ones).
new_game_wm() {
  xdotool mousemove --window "$1" 150 120 mousedown 1
  sleep 0.3
  xdotool mousemove --window "$1" 140 147
  sleep 0.3
  xdotool mouseup 1
  sleep 0.3
  xdotool mousemove --window "$1" 55 25 click 1
}

# The window's own content: no frame of the window manager around it.
view_now() {
  local w h x y
  read -r w h x y <<< "$view_part"
  import -window "$game" -crop "${w}x$h+$x+$y" +repage "$1" 2> /dev/null
}

# The flash lasts 100 ms × 50: long enough to read the screen a few times,
# however busy the machine.
export DREKMOR_SNOOZE_FACTOR=50
start_game --seed "$seed"
new_game_wm "$(game_window "Setup Drekmor")"
game=$(game_window "Drekmor")
focus "$game"
sleep 0.5
awk '$1 == "key" { print $2 }' "$work/plan" | while read -r key; do
  xdotool key "$key"
  sleep 0.1
done
sleep 0.5
view_now "$work/before.png"
[ "$(differing "$work/before.png" "$work/planned-flash.png")" -gt 100 ] \
  || fail "before the blow the view already shows the flash"

blow=$(awk '$1 == "blow" { print $2; exit }' "$work/plan")
sent=$(date +%s%N)
xdotool key "$blow"
shown=
for _ in $(seq 25); do
  view_now "$work/view.png"
  if [ "$(differing "$work/view.png" "$work/planned-flash.png")" -le 40 ]; then
    shown=$((($(date +%s%N) - sent) / 1000000))
    break
  fi
  sleep 0.05
done
[ -n "$shown" ] || fail "the flash at $flash_x,$flash_y never showed over the step's picture" \
  "($(differing "$work/view.png" "$work/planned-flash.png") pixels differ from the plan)"
# Seen within the first half of the 5 s pause: it is the flash, not its end.
[ "$shown" -lt 2500 ] || fail "the flash showed only after ${shown} ms"
# Still there a while later: nothing draws over it during the pause.
sleep 0.5
view_now "$work/later.png"
[ "$(differing "$work/later.png" "$work/planned-flash.png")" -le 40 ] \
  || fail "the flash went before its pause ended"
# The whole window during the flash, for a look.
[ -n "${DREKMOR_E2E_SHOTS:-}" ] && import -window "$game" "$DREKMOR_E2E_SHOTS/flash.png"

# One flash more may follow (the monster's answer) before the turn's end.
for _ in $(seq 150); do
  sleep 0.1
  view_now "$work/view.png"
  [ "$(differing "$work/view.png" "$work/planned-final.png")" -le 40 ] && break
done
[ "$(differing "$work/view.png" "$work/planned-final.png")" -le 40 ] \
  || fail "after the flash the view does not show the turn's end"

xdotool key ctrl+q
game_ended
echo "e2e flash: seed $seed, the splash at $flash_x,$flash_y on screen ${shown} ms after the key"
