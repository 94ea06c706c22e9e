#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Travel by click with real input: walk out of the start room by keys, click
# the seen square of the dungeon view that is the longest walk away, and the
# screen comes to show the player there: the dungeon view and the map as the
# headless plan drew them with the player arrived on the clicked square.
#
# Usage (under xvfb-run): travel_test.sh DREKMOR E2E_TRAVEL
drekmor=$1
planner=$2
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

"$planner" "$work/planned.png" > "$work/plan" || fail "no travel could be planned"
seed=$(awk '$1 == "seed" { print $2 }' "$work/plan")
read -r click_x click_y < <(awk '$1 == "click" { print $2, $3 }' "$work/plan")
read -r square_x square_y < <(awk '$1 == "square" { print $2, $3 }' "$work/plan")
steps=$(awk '$1 == "steps" { print $2 }' "$work/plan")
cut "$view_part" "$work/planned.png" "$work/planned-view.png"
cut "$map_part" "$work/planned.png" "$work/planned-map.png"

start_game --seed "$seed"
new_game_in "$(game_window "Setup Drekmor")"
game=$(game_window "Drekmor")
focus "$game"
sleep 0.5
awk '$1 == "key" { print $2 }' "$work/plan" | while read -r key; do
  xdotool key "$key"
  sleep 0.08
done
sleep 0.5
# So the picture of the end tells a walk that arrived from one that did not.
grab "$game" "$view_part" "$work/before.png"
[ "$(differing "$work/before.png" "$work/planned-view.png")" -gt 1000 ] \
  || fail "before the click the view already looks like the end of the walk"

click_in "$game" "$click_x" "$click_y"
# A step every 40 ms: the walk is over well within a tenth of a second a step.
for _ in $(seq $((steps + 30))); do
  sleep 0.1
  grab "$game" "$view_part" "$work/view.png"
  [ "$(differing "$work/view.png" "$work/planned-view.png")" -le 40 ] && break
done
[ "$(differing "$work/view.png" "$work/planned-view.png")" -le 40 ] \
  || fail "the view never showed the player on $square_x,$square_y" \
    "($(differing "$work/view.png" "$work/planned-view.png") pixels differ from the plan)"
grab "$game" "$map_part" "$work/map.png"
[ "$(differing "$work/map.png" "$work/planned-map.png")" -le 40 ] \
  || fail "the map does not mark the player on $square_x,$square_y"

xdotool key ctrl+q
game_ended
echo "e2e travel: seed $seed, $steps steps by one click to $square_x,$square_y"
