#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Plays the real program under X with real input events: choose the class,
# Generate, walk to a door and open it, walk through, save with Ctrl+S and a
# typed name, load it with Ctrl+O, walk back to the up-stairs, look at the
# message history (Ctrl+P) and leave the dungeon. Checks what the program
# printed, the saved file, the record of the game and two screenshots
# (copied into $DREKMOR_E2E_SHOTS when it is set).
#
# Usage (under xvfb-run): play_test.sh DREKMOR E2E_ROUTE
set -euo pipefail

drekmor=$1
route=$2
# A home of its own: the panels start there, the settings land there.
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

"$route" "$HOME" > "$work/plan" || fail "no walk could be planned"
seed=$(awk '$1 == "seed" { print $2 }' "$work/plan")
read -r door_x door_y < <(awk '$1 == "door" { print $2, $3 }' "$work/plan")

start_game --seed "$seed"

dialog=$(game_window "Setup Drekmor")
sleep 0.5
new_game_in "$dialog"

game=$(game_window "Drekmor")
# The window's icon is the desktop icon's picture.
xprop -id "$game" _NET_WM_ICON | grep -q "Icon (32 x 32)" || fail "the game's window has no icon"
focus "$game"
sleep 0.5

while read -r what arg; do
  case $what in
  key)
    xdotool key "$arg"
    sleep 0.08
    ;;
  save)
    sleep 0.5
    import -window root "$work/walked.png"
    eval "$(xdotool getwindowgeometry --shell "$game")"
    game_x=$X game_y=$Y
    xdotool key ctrl+s
    panel=$(game_window "Save")
    focus "$panel"
    xdotool type --delay 30 "e2e.save"
    xdotool key Return
    for _ in $(seq 300); do [ -f "$HOME/e2e.save" ] && break; sleep 0.1; done
    [ -f "$HOME/e2e.save" ] || fail "nothing was saved"
    sleep 0.5
    focus "$game"
    ;;
  load)
    xdotool key ctrl+o
    panel=$(game_window "Open")
    focus "$panel"
    xdotool type "e"
    xdotool key Return
    for _ in $(seq 300); do grep -q "load dungeon ok" "$work/out" && break; sleep 0.1; done
    sleep 0.5
    focus "$game"
    ;;
  exit)
    sleep 0.5
    # The message history over the game: shown, then closed with Escape.
    xdotool key ctrl+p
    history=$(game_window "Message history")
    sleep 0.5
    import -window root "$work/history.png"
    eval "$(xdotool getwindowgeometry --shell "$history")"
    history_x=$X history_y=$Y history_w=$WIDTH history_h=$HEIGHT
    [ -n "${DREKMOR_E2E_SHOTS:-}" ] && cp "$work/history.png" "$DREKMOR_E2E_SHOTS/"
    focus "$history"
    xdotool key Escape
    for _ in $(seq 300); do
      xdotool search --onlyvisible --name "^Message history\$" > /dev/null 2>&1 || break
      sleep 0.1
    done
    focus "$game"
    xdotool key F2
    # Leaving is asked first; Enter would stay.
    ask=$(game_window "Leave the dungeon")
    focus "$ask"
    xdotool key l
    alert=$(game_window "Exit dungeon")
    focus "$alert"
    xdotool key Return
    ;;
  esac
done < "$work/plan"

for _ in $(seq 300); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$game_pid" 2>/dev/null && fail "the program did not end after leaving the dungeon"
wait "$game_pid" || fail "the program ended with status $?"
game_pid=

# What the program printed.
out=$work/out
grep -qx "seed: $seed" "$out" || fail "no seed line"
grep -q "^attempting save" "$out" || fail "no save line"
grep -q "^numlev 1 currlev: 0" "$out" || fail "no load line"
grep -q "^load dungeon ok" "$out" || fail "the level did not load"
grep -q "creatues" "$out" || fail "the game state was not destroyed at the end"

# The saved file: its magic, one level, and the door open in the record.
file=$HOME/e2e.save
[ "$(head -c 16 "$file" | od -An -tx1 | tr -d ' \n')" = "014472656b6d6f722e536176652e3032" ] \
  || fail "the file does not start with the save magic"
count=$(od -An -t d4 -j 32 -N 4 "$file" | tr -d ' ')
[ "$count" = 1 ] || fail "level count $count"
size=$(stat -c %s "$file")
tile=$((size - 1179672 + 24 + (door_x + door_y * 128) * 72))
flags=$(od -An -t u4 -j $((tile + 24)) -N 4 "$file" | tr -d ' ')
[ $((flags & 0x200)) -ne 0 ] || fail "the door at $door_x,$door_y is not open in the file (flags $flags)"
creature=$(od -An -t u4 -j $((tile + 28)) -N 4 "$file" | tr -d ' ')
[ "$creature" = 1 ] || fail "the player is not on the door in the file"

# The screenshot taken after the walk: the dungeon view shows the level (not
# black), and the map marks the player in red.
shot=$work/walked.png
[ -f "$shot" ] || fail "no screenshot"
view=$(convert "$shot" -crop 484x389+$((game_x + 18))+$((game_y + 17)) -colorspace Gray -format "%[fx:mean]" info:)
awk -v m="$view" 'BEGIN { exit !(m > 0.03) }' || fail "the dungeon view is dark (mean $view)"
red=$(convert "$shot" -crop 263x159+$((game_x + 522))+$((game_y + 17)) -fx "r > 0.9 && g < 0.1 && b < 0.1" \
  -format "%[fx:mean*w*h]" info:)
awk -v n="$red" 'BEGIN { exit !(n >= 1) }' || fail "the map shows no player"
# The history window: the log's lines on black, some of them bright text.
bright=$(convert "$work/history.png" -crop "${history_w}x${history_h}+${history_x}+${history_y}" \
  -colorspace Gray -fx "u > 0.6" -format "%[fx:mean*w*h]" info:)
awk -v n="$bright" 'BEGIN { exit !(n >= 200) }' || fail "the history window shows no text ($bright)"

# The record of the game: a morgue file named on standard output, a scores line.
morgue=$(sed -n 's/^morgue: //p' "$out")
[ -n "$morgue" ] && [ -f "$morgue" ] || fail "no morgue file"
grep -q "^End: left the dungeon" "$morgue" || fail "the morgue file does not say how the game ended"
[ "$(wc -l < "$XDG_DATA_HOME/drekmor/scores.tsv")" = 1 ] || fail "no scores line"
"$drekmor" --scores | grep -q "left the dungeon" || fail "--scores does not list the game"

# The frame itself is an attribute, which some file systems (tmpfs) refuse.
[ -f "$XDG_CONFIG_HOME/Drekmor.settings" ] || fail "no settings file"

echo "e2e: seed $seed, door $door_x,$door_y opened, saved, loaded and left"
