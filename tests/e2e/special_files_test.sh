#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Special files in the user's data folder hold nothing up: a FIFO among the
# plug-ins and a link to it, and a FIFO at the scores file. The dialog comes
# up, --scores answers at once, and a game that ends (leaving the dungeon
# from where it starts) shows its last alert and ends the program. Every wait
# is bounded: a hang fails the run.
#
# Usage (under xvfb-run): special_files_test.sh DREKMOR
drekmor=$1
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

data=$XDG_DATA_HOME/drekmor
mkdir -p "$data/add-ons"
mkfifo "$data/add-ons/0-fifo" "$data/scores.tsv"
ln -s "$data/add-ons/0-fifo" "$data/add-ons/1-link.so"

status=0
timeout 10 "$drekmor" --scores > "$work/scores" 2>&1 || status=$?
[ "$status" != 124 ] || fail "--scores waited for the FIFO"
grep -q "not a regular file" "$work/scores" || fail "--scores did not say why: $(cat "$work/scores")"

start_game --seed 7
new_game_in "$(game_window "Setup Drekmor")"
game=$(game_window "Drekmor")
focus "$game"
xdotool key F2
ask=$(game_window "Leave the dungeon")
focus "$ask"
xdotool key l
alert=$(game_window "Exit dungeon")
focus "$alert"
xdotool key Return
game_ended
grep -q "cannot add to the scores" "$work/out" || fail "the scores FIFO was not reported"
[ -p "$data/scores.tsv" ] || fail "the scores FIFO was replaced"
ls "$data"/morgue/*.txt > /dev/null 2>&1 || fail "no morgue file was written"
