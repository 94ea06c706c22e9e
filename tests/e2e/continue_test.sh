#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Quitting keeps the game, with real input: walk a few steps by keys, Ctrl+Q,
# start the program again, press the dialog's "Continue", and the map marks
# the player on the same square. The loader centres the view on the player,
# so the pictures are compared around the player's mark on the map, which is
# drawn over the explored squares the same wherever the view looks.
# The continued game goes on with the recording it began with.
# Then the kept game is continued by Enter in the dialog, by --continue and
# by naming its file: none of these starts prints a seed, as the seed that
# made the game is not in its file.
# And the kept game is never lost: a new game made while it is kept asks
# first and, left by the stairs, leaves it kept; a quit whose save fails
# (a read-only state folder) asks, and Retry keeps the game; SIGHUP (a
# terminal closed) keeps it as a quit does.
#
# Usage (under xvfb-run): continue_test.sh DREKMOR E2E_TRAVEL
drekmor=$1
planner=$2
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
out=$work/out

# The plan's keys walk the player well away from where it starts.
"$planner" "$work/planned.png" > "$work/plan" || fail "no walk could be planned"
seed=$(awk '$1 == "seed" { print $2 }' "$work/plan")
kept=$HOME/.local/state/drekmor/continue.dks

# The map is painted before the turn's sight is swept, so it shows the
# squares seen up to the turn before; zooming in and out paints it anew.
map_now() {
  xdotool key Prior Next
  sleep 0.5
  grab "$game" "$map_part" "$1"
}

# The square of the map picture where the player's red mark is, as "X Y".
mark() {
  local at
  at=$(convert "$1" -fx "r > 0.9 && g < 0.1 && b < 0.1" -format "%@" info:)
  [[ $at =~ ^4x4\+([0-9]+)\+([0-9]+)$ ]] || fail "no player on the map of $1 ($at)"
  echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}
# The squares around the mark in two maps, as far as both show them; prints
# how many pixels differ. Usage: around_mark MAP1 MAP2
around_mark() {
  local x1 y1 x2 y2 r=48 w h x y
  read -r x1 y1 < <(mark "$1")
  read -r x2 y2 < <(mark "$2")
  read -r w h x y <<< "$map_part"
  # Clear of the map's edges and of its caption at the bottom.
  for edge in $x1 $y1 $x2 $y2 $((w - 4 - x1)) $((w - 4 - x2)) $((h - 24 - y1)) $((h - 24 - y2)); do
    [ "$edge" -lt "$r" ] && r=$edge
  done
  [ "$r" -ge 16 ] || fail "the player is at the map's edge"
  local size=$((2 * r + 4))
  convert "$1" -crop "${size}x$size+$((x1 - r))+$((y1 - r))" +repage "$work/around1.png"
  convert "$2" -crop "${size}x$size+$((x2 - r))+$((y2 - r))" +repage "$work/around2.png"
  differing "$work/around1.png" "$work/around2.png"
}

start_game --seed "$seed"
new_game_in "$(game_window "Setup Drekmor")"
game=$(game_window "Drekmor")
focus "$game"
map_now "$work/start.png"
awk '$1 == "key" { print $2 }' "$work/plan" | while read -r key; do
  xdotool key "$key"
  sleep 0.08
done
map_now "$work/walked.png"
[ "$(around_mark "$work/start.png" "$work/walked.png")" -gt 0 ] \
  || fail "the walk left the player where it started"

xdotool key ctrl+q
game_ended
[ -f "$kept" ] || fail "quitting kept no game in $kept"

start_game
dialog=$(game_window "Setup Drekmor")
sleep 0.5
click_in "$dialog" 155 25
game=$(game_window "Drekmor")
for _ in $(seq 300); do grep -q "load dungeon ok" "$work/out" && break; sleep 0.1; done
grep -q "load dungeon ok" "$work/out" || fail "the kept game did not load"
focus "$game"
map_now "$work/continued.png"
differ=$(around_mark "$work/walked.png" "$work/continued.png")
[ "$differ" = 0 ] || fail "the continued game shows the player elsewhere ($differ pixels differ)"

# The continued game goes on writing its own recording, which plays the
# whole game, both sittings, the same.
xdotool key KP_5 KP_5 KP_5
sleep 0.5
xdotool key ctrl+q
game_ended
replays=("$XDG_DATA_HOME"/drekmor/replays/*.dkr)
[ "${#replays[@]}" = 1 ] || fail "the continued game has a recording of its own: ${replays[*]}"
walked=$(awk '$1 == "key"' "$work/plan" | wc -l)
verdict=$("$drekmor" --verify-replay "${replays[0]}" 2>> "$out")
[ "$verdict" = "replay ok: $((walked + 3)) turns" ] || fail "the recording of both sittings: $verdict"

# Enter in the dialog is "Continue" while a game is kept.
start_game
dialog=$(game_window "Setup Drekmor")
sleep 0.5
focus "$dialog"
xdotool key Return
game=$(game_window "Drekmor")
wait_for_lines "load dungeon ok" 2 || fail "Enter in the dialog did not continue the kept game"
focus "$game"
xdotool key ctrl+q
game_ended

# The two ways in from the command line.
for how in --continue "$kept"; do
  loaded=$(grep -c "load dungeon ok" "$work/out")
  start_game "$how"
  game=$(game_window "Drekmor")
  wait_for_lines "load dungeon ok" $((loaded + 1)) || fail "'$how' did not load the kept game"
  focus "$game"
  xdotool key ctrl+q
  game_ended
done

# Game B, made while A is kept, is asked for first and left by the stairs
# (it starts on them): A is still kept, and offered.
cp "$kept" "$work/a.dks"
start_game
dialog=$(game_window "Setup Drekmor")
sleep 0.5
click_in "$dialog" 55 25
ask=$(game_window "New game")
focus "$ask"
xdotool key Return
game=$(game_window "Drekmor")
sleep 0.5
focus "$game"
xdotool key F2
leave=$(game_window "Leave the dungeon")
focus "$leave"
xdotool key l
bye=$(game_window "Exit dungeon")
focus "$bye"
xdotool key Return
game_ended
cmp -s "$kept" "$work/a.dks" || fail "game B, ended, took the kept game A with it"
loaded=$(grep -c "load dungeon ok" "$work/out")
start_game
dialog=$(game_window "Setup Drekmor")
sleep 0.5
focus "$dialog"
xdotool key Return
game=$(game_window "Drekmor")
wait_for_lines "load dungeon ok" $((loaded + 1)) || fail "game A is no longer offered"

# A quit that cannot keep the game asks, with the reason, and stays.
state=$(dirname "$kept")
chmod 555 "$state"
focus "$game"
xdotool key ctrl+q
ask=$(game_window "Quit")
sleep 0.5
if [ -n "${E2E_SHOTS:-}" ]; then import -window root "$E2E_SHOTS/quit-asks.png"; fi
kill -0 "$game_pid" || fail "the program ended on a quit that kept nothing"
chmod 755 "$state"
focus "$ask"
xdotool key r
game_ended
[ "$kept" -nt "$work/a.dks" ] || fail "Retry did not keep the game"
grep -q "could not be kept to continue: permission denied" "$work/out" \
  || fail "the failed quit did not say why"

# Again, answered with "Save as…": the save panel stays open until the game
# is saved where the player says, and then the program ends.
loaded=$(grep -c "load dungeon ok" "$work/out")
start_game --continue
game=$(game_window "Drekmor")
wait_for_lines "load dungeon ok" $((loaded + 1)) || fail "--continue did not load the kept game"
chmod 555 "$state"
focus "$game"
xdotool key ctrl+q
ask=$(game_window "Quit")
sleep 0.5
focus "$ask"
xdotool key s
panel=$(game_window "Save")
sleep 1
kill -0 "$game_pid" || fail "the program ended before the game was saved"
window "Save" "$game_pid" >/dev/null || fail "the save panel closed by itself"
focus "$panel"
xdotool key ctrl+a
xdotool type "$HOME/instead.dks"
xdotool key Return
game_ended
chmod 755 "$state"
[ -f "$HOME/instead.dks" ] || fail "Save as did not save the game"
[ -f "$HOME/instead.dks.record" ] || fail "the game was saved without its record"

# A terminal closed: the game is kept as on a quit.
loaded=$(grep -c "load dungeon ok" "$work/out")
start_game --continue
game=$(game_window "Drekmor")
wait_for_lines "load dungeon ok" $((loaded + 1)) || fail "--continue did not load the kept game"
focus "$game"
rm -f "$kept"
kill -HUP "$game_pid"
game_ended
[ -f "$kept" ] || fail "SIGHUP ended the program without keeping the game"

# Only the new games said their seeds: the walk's, and B.
seeds=$(grep -c "^seed: " "$work/out" || true)
[ "$seeds" = 2 ] && grep -qx "seed: $seed" "$work/out" \
  || fail "a loaded game printed a seed: $(grep "^seed: " "$work/out" | tr '\n' ' ')"
echo "e2e continue: seed $seed, the player on the same square after quitting and continuing;" \
  "Enter, --continue and FILE continue the kept game and print no seed;" \
  "another game ending leaves it, a failed quit asks, SIGHUP keeps it"
