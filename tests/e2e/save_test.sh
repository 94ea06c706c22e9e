#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saving as a player does it, with real input on the SDL back end: a name
# typed as a path ("../y") is taken once, so Ctrl+S, Enter again saves to
# the same file; a save into a folder that takes no files says so in an
# alert; and in full screen (F11) the save panel opens centred over the game,
# not at the screen's corner.
#
# Usage (under xvfb-run): save_test.sh DREKMOR
drekmor=$1
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

data=$XDG_DATA_HOME/drekmor
start_game --seed 7
dialog=$(game_window "Setup Drekmor")
sleep 0.5
new_game_in "$dialog"
game=$(game_window "Drekmor")
focus "$game"
sleep 0.5

# Shows the save panel and types NAME into its name field (the name shown is
# selected, so typing replaces it), then Enter.
save_as() {
  focus "$game"
  xdotool key ctrl+s
  panel=$(game_window "Save")
  focus "$panel"
  [ -n "$1" ] && xdotool type --delay 20 "$1"
  xdotool key Return
}
wait_file() { for _ in $(seq 300); do [ -f "$1" ] && return 0; sleep 0.1; done; return 1; }

# The panels start in the saves folder: "../y" is the data folder's y.
save_as "../y"
wait_file "$data/y" || fail "'../y' was not saved beside the saves folder"
rm "$data/y"
xdotool key KP_5
sleep 0.3
save_as ""
wait_file "$data/y" || fail "the second Ctrl+S, Enter did not save to the same file"
[ ! -e "$XDG_DATA_HOME/y" ] || fail "the second save went one folder higher"

mkdir "$work/locked"
chmod 555 "$work/locked"
save_as "$work/locked/x"
alert=$(game_window "Save failed") || fail "a failed save showed no alert"
focus "$alert"
xdotool key Return
chmod 755 "$work/locked"

# Full screen: the panel is centred across the screen and in its upper half.
focus "$game"
xdotool key F11
sleep 1
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
xdotool key ctrl+s
panel=$(game_window "Save")
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$panel")"
centre=$((X + WIDTH / 2))
[ $((centre - screen_w / 2)) -le 2 ] && [ $((screen_w / 2 - centre)) -le 2 ] \
  || fail "the panel's centre is at x $centre on a screen $screen_w wide (panel at $X,$Y)"
[ $((Y + HEIGHT / 2)) -lt $((screen_h / 2)) ] && [ "$Y" -gt $((screen_h / 10)) ] \
  || fail "the panel is not in the upper half of the screen's middle (at $X,$Y)"
import -window root "$work/fullscreen.png"
[ -n "${DREKMOR_E2E_SHOTS:-}" ] && cp "$work/fullscreen.png" "$DREKMOR_E2E_SHOTS/"
focus "$panel"
xdotool key Escape
focus "$game"
xdotool key ctrl+q
game_ended
