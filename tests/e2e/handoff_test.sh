#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A turn of the real program hands off as little as it can: each step, a
# key's press and release sent together, must wake the main thread (which
# reads the input) once and the game window's thread (which plays and draws
# the turn) once. The window's thread puts its frame on the screen itself; a
# frame handed to the main thread costs it two more (the hand-over and the
# wait for the server's answer to the put). Counted as the threads'
# voluntary context switches, so a busy machine's preemptions do not count,
# and held below 2 a step, the slack a busy machine needs (see below);
# every step must still show on the screen.
#
# Usage (under xvfb-run): handoff_test.sh DREKMOR E2E_KEYS
set -euo pipefail

drekmor=$1
keys=$2
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"

start_game --seed 7
dialog=$(game_window "Setup Drekmor")
sleep 0.5
new_game_in "$dialog"
game=$(game_window "Drekmor")
sleep 1
focus "$game"

# Voluntary switches of every thread: "TID COUNT" a line.
switches() {
  local t
  for t in /proc/"$game_pid"/task/*; do
    echo "${t##*/} $(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t/status")"
  done
}

grab "$game" "$view_part" "$work/before.png"
"$keys" 300 KP_Left
grab "$game" "$view_part" "$work/after.png"
[ "$(differing "$work/before.png" "$work/after.png")" -gt 0 ] || fail "a step did not show"

# Per step in a batch of ten: the main thread's (its id is the process id)
# and the most of any other thread's. The best of four batches counts: on a
# busy machine a press and its release now and then reach the program
# apart, or a thread waits on a lock another holds while it is preempted; a
# frame handed to the main thread, or a wait for the server, costs a whole
# wake-up every step of every batch.
per_step() {
  awk -v pid="$game_pid" -v n=10 '
    NR == FNR { at[$1] = $2; next }
    ($1 in at) { d = ($2 - at[$1]) / n; if ($1 == pid) m = d; else if (d > o) o = d }
    END { printf "%.2f %.2f\n", m, o }' "$1" "$2"
}
best_main=99 best_others=99
for batch in 1 2 3 4; do
  switches > "$work/s0"
  "$keys" 150 KP_Right KP_Left KP_Right KP_Left KP_Right KP_Left KP_Right KP_Left KP_Right KP_Left
  switches > "$work/s1"
  read -r main others < <(per_step "$work/s0" "$work/s1")
  echo "batch $batch, wake-ups per step: main thread $main, window thread $others"
  best_main=$(awk -v a="$best_main" -v b="$main" 'BEGIN { print (b < a ? b : a) }')
  best_others=$(awk -v a="$best_others" -v b="$others" 'BEGIN { print (b < a ? b : a) }')
done
grab "$game" "$view_part" "$work/end.png"
[ "$(differing "$work/before.png" "$work/end.png")" -gt 0 ] || fail "the steps did not show"
awk -v m="$best_main" 'BEGIN { exit !(m < 2) }' || fail "a step wakes the main thread $best_main times"
awk -v o="$best_others" 'BEGIN { exit !(o < 2) }' \
  || fail "a step wakes a window's thread $best_others times"
xdotool key ctrl+q
game_ended
