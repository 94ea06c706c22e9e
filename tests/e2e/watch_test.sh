#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A recorded game watched in the real program: under a window manager
# (openbox, on an X server of the test's own), `Drekmor --replay` plays a
# game recorded headless by e2e_watch. Space pauses and resumes, + and - set
# the speed, a click on the seek bar goes to a turn, '.' and ',' step one
# turn each way, End and Home, Escape leaves. At each turn reached the
# window's title and the seek bar name it, and the dungeon view is what the
# game showed at that turn when it was played.
#
# Usage: watch_test.sh DREKMOR E2E_WATCH (shots of the window land in
# $DREKMOR_E2E_SHOTS when it is set)
drekmor=$1
planner=$2
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
wm_session_start 1280x1024x24

"$planner" "$work" > "$work/plan" || fail "no game could be recorded"
total=$(awk '$1 == "total" { print $2 }' "$work/plan")
turn=$(awk '$1 == "turn" { print $2 }' "$work/plan")
read -r click_x click_y < <(awk '$1 == "click" { print $2, $3 }' "$work/plan")
for t in $((turn - 1)) "$turn" $((turn + 1)); do
  cut "$view_part" "$work/at-$t.png" "$work/played-$t.png"
done

# The window's own content: no frame of the window manager around it.
view_now() {
  local w h x y
  read -r w h x y <<< "$view_part"
  import -window "$game" -crop "${w}x$h+$x+$y" +repage "$1" 2> /dev/null
}
title() { xdotool getwindowname "$game" 2> /dev/null || true; }
# Waits up to 10 s for the title to name the turn, and answers it.
wait_turn() {
  for _ in $(seq 100); do
    [ "$(title)" = "Drekmor - Player (recording): turn $1 of $total" ] && return 0
    sleep 0.1
  done
  fail "the title says '$(title)', not turn $1 of $total"
}
# The view at a turn is what the game showed then.
view_is() {
  sleep 0.3
  view_now "$work/watched-$1.png"
  local off
  off=$(differing "$work/watched-$1.png" "$work/played-$1.png")
  [ "$off" -le 40 ] || fail "at turn $1 the view differs from the game's in $off pixels ($2)"
  [ -n "${DREKMOR_E2E_SHOTS:-}" ] && import -window "$game" "$DREKMOR_E2E_SHOTS/watch-$2.png"
  return 0
}
shot() { [ -n "${DREKMOR_E2E_SHOTS:-}" ] && import -window "$game" "$DREKMOR_E2E_SHOTS/watch-$1.png"; return 0; }

start_game --replay "$work/game.dkr"
game=$(game_window "Drekmor - Player .recording.: turn [0-9]+ of $total")
focus "$game"
# It plays by itself at 1×, four turns a second; paused, it stays.
sleep 1.2
xdotool key space
sleep 0.5
paused=$(title)
sleep 1
[ "$(title)" = "$paused" ] || fail "paused, the watch went on: '$paused', then '$(title)'"
shot paused
# Faster: 64×, then as fast as it draws: the end, where it stops.
for _ in 1 2 3 4 5 6 7; do xdotool key plus; sleep 0.1; done
xdotool key space
wait_turn "$total"
shot end
# Back and forth as fast as it draws: the window keeps drawing each turn.
for _ in 1 2 3; do
  xdotool key space Home
  wait_turn 0
  xdotool key space
  wait_turn "$total"
  kill -0 "$game_pid" 2> /dev/null || fail "the watch ended playing as fast as it draws"
done
xdotool key minus
sleep 0.2

# A click on the seek bar goes to its turn, paused or not.
xdotool key space
sleep 0.3
xdotool mousemove --window "$game" "$click_x" "$click_y" click 1
wait_turn "$turn"
view_is "$turn" seek
xdotool key period
wait_turn $((turn + 1))
view_is $((turn + 1)) step-forward
xdotool key comma
xdotool key comma
wait_turn $((turn - 1))
view_is $((turn - 1)) step-back
xdotool key Home
wait_turn 0
xdotool key End
wait_turn "$total"

xdotool key Escape
game_ended
echo "e2e watch: $total turns, the seek bar's click went to turn $turn, steps to $((turn + 1)) and $((turn - 1))"
