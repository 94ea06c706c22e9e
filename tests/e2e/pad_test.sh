#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A whole game played with a gamepad only, under a window manager (openbox, on
# an X server of the test's own). The pad is SDL's virtual joystick, attached
# inside the program from a FIFO of commands (DREKMOR_TEST_PAD): the new-game
# dialog completed with a name picked from its list, a step by the left stick
# held at an angle, an item picked up in the items mode, a disconnect and a
# connect mid-game, a wait and steps, the stairs and their question answered,
# exploring, the walk to the stairs, the game menu's Save writing a file, the
# menu's Quit, and the kept game continued by the pad at the next start.
# Checked by what the player sees (the menu, the item in the
# pack, the question gone) and by what the game leaves (the save file with the
# name picked, the program's end).
#
# Usage: pad_test.sh DREKMOR (shots land in $DREKMOR_E2E_SHOTS when it is set)
drekmor=$1
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
wm_session_start 1280x1024x24
export XDG_STATE_HOME=$work/home/.local/state

# The pad's commands go through a FIFO the test keeps open, one at a time,
# each given time to be answered.
mkfifo "$work/pad"
sleep 100000 > "$work/pad" &
session_pids=$!
pad() { for c in "$@"; do echo "$c" > "$work/pad"; sleep 0.4; done; }
shot() { [ -n "${DREKMOR_E2E_SHOTS:-}" ] && import -window root "$DREKMOR_E2E_SHOTS/pad-$1.png"; true; }
out=$work/out
# Whether part "W H X Y" of the game window is black now (the window's own
# content: no frame of the window manager around it).
black() {
  local w h x y
  read -r w h x y <<< "$1"
  import -window "$game" -crop "${w}x$h+$x+$y" +repage "$work/part.png" 2> /dev/null
  [ "$(convert "$work/part.png" -colorspace gray -format '%[fx:round(maxima*255)]' info:)" = 0 ]
}

DREKMOR_TEST_PAD=$work/pad start_game --seed 7
dialog=$(game_window "Setup Drekmor")
pad connect
wait_for_lines "gamepad connected: Drekmor test pad" 1 || fail "the virtual pad did not connect"

# The dialog: down to the list of names (Generate, levels, dungeon, class,
# the name, the list), A opens it on its first name, down twice and A picks
# "Ysolde"; up to Generate, A.
pad "tap dpdown" "tap dpdown" "tap dpdown" "tap dpdown" "tap dpdown" "tap dpdown" "tap a" "tap dpdown" "tap dpdown" "tap a"
pad "tap dpup" "tap dpup" "tap dpup" "tap dpup" "tap dpup" "tap a"
game=$(game_window "Drekmor")
wait_for_lines "^seed: 7" 1 || fail "no game was made"
sleep 0.5
shot start

# The left stick at an angle, held less than a repeat: one step up and left;
# then down onto the square of a potion, left of the stairs.
echo "stick left -21000 -21000" > "$work/pad"
sleep 0.15
pad "stick left 0 0"
shot diagonal
pad "tap dpdown"

# Items from the game menu: the first pack slot is framed; right three times
# is the first ground slot; A picks its item up into the pack.
pack_slot="30 30 254 455"
black "$pack_slot" || fail "the first pack slot is not empty at the start"
pad "tap start"
menu=$(game_window "Game menu")
shot menu
pad "tap dpdown" "tap dpdown" "tap dpdown" "tap dpdown" "tap a"
pad "tap dpright" "tap dpright" "tap dpright" "tap a"
sleep 0.3
shot items
black "$pack_slot" && fail "the item on the ground did not reach the pack"
pad "tap b"

# Unplugged and plugged in again mid-game: both said in the log's own words.
pad disconnect
wait_for_lines "gamepad disconnected" 1 || fail "the disconnect was not seen"
pad connect
wait_for_lines "gamepad connected" 2 || fail "the pad came back unseen"

# A wait, a step back onto the up-stairs (where the game began) and the
# stairs (the other trigger): the question to leave comes; B answers it with
# the safe choice, Stay, and the game goes on.
pad "tap a" "tap dpright"
pad "axis righttrigger 32767" "axis righttrigger 0"
game_window "Leave the dungeon" > /dev/null
shot leave
pad "tap b"
for _ in $(seq 30); do
  xdotool search --onlyvisible --name "^Leave the dungeon\$" > /dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name "^Leave the dungeon\$" > /dev/null 2>&1 \
  && fail "B did not answer the question"
kill -0 "$game_pid" || fail "B on the question ended the game"

# Exploring (a trigger), then the walk back to the stairs up (a shoulder).
pad "axis lefttrigger 32767" "axis lefttrigger 0"
sleep 3
pad "tap rightshoulder"
sleep 2

# The game menu's Save: the panel offers a name, A saves under it.
pad "tap start"
game_window "Game menu" > /dev/null
pad "tap a"
game_window "Save" > /dev/null
shot save
pad "tap a"
for _ in $(seq 50); do
  saved=$(grep -rlas "Drekmor.Save.02" "$work/home/.local/share" | head -n 1 || true)
  [ -n "$saved" ] && break
  sleep 0.1
done
[ -n "$saved" ] || fail "the game menu's Save wrote no save file"
grep -qa "Ysolde" "$saved" || fail "the save does not hold Ysolde, the name picked in the dialog"

# Quit from the game menu: up from its first choice is its last.
pad "tap start"
game_window "Game menu" > /dev/null
pad "tap dpup" "tap a"
game_ended
[ -f "$XDG_STATE_HOME/drekmor/continue.dks" ] || fail "the menu's Quit kept no game to continue"

# The next start: Start in the dialog is its default button, Continue.
loaded=$(grep -c "load dungeon ok" "$out" || true)
DREKMOR_TEST_PAD=$work/pad start_game
game_window "Setup Drekmor" > /dev/null
pad connect "tap start"
wait_for_lines "load dungeon ok" $((loaded + 1)) \
  || fail "Start in the dialog did not continue the kept game"
game_window "Drekmor" > /dev/null
pad "tap start"
game_window "Game menu" > /dev/null
pad "tap dpup" "tap a"
game_ended
echo "pad game saved as $saved, continued and quit"
