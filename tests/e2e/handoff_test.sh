#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A turn of the real program hands off as little as it can: each step, a
# key's press and release sent together, must wake the main thread (which
# reads the input) once and the game window's thread (which plays and draws
# the turn) once. The window's thread puts its frame on the
# screen itself; a frame handed to the main thread costs it two more (the
# hand-over and the wait for the server's answer to the put). Counted as the
# threads' voluntary context switches, so a busy machine's preemptions do not
# count; every step must still show on the screen.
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

steps=40
switches > "$work/s0"
"$keys" 150 $(for i in $(seq $((steps / 2))); do echo KP_Right KP_Left; done)
switches > "$work/s1"
grab "$game" "$view_part" "$work/end.png"
[ "$(differing "$work/before.png" "$work/end.png")" -gt 0 ] || fail "the steps did not show"

# Per step: the main thread's (its id is the process id), and the most of
# any other thread's. Below 2: on a busy machine a press and its release
# now and then reach the program apart, and a thread waits on a lock; a
# frame handed to the main thread, or a wait for the server, costs a whole
# wake-up every step.
read -r main others < <(awk -v pid="$game_pid" -v n="$steps" '
  NR == FNR { at[$1] = $2; next }
  ($1 in at) { d = ($2 - at[$1]) / n; if ($1 == pid) m = d; else if (d > o) o = d }
  END { printf "%.2f %.2f\n", m, o }' "$work/s0" "$work/s1")
echo "wake-ups per step: main thread $main, window thread $others"
awk -v m="$main" 'BEGIN { exit !(m < 2) }' || fail "a step wakes the main thread $main times"
awk -v o="$others" 'BEGIN { exit !(o < 2) }' || fail "a step wakes a window's thread $others times"
xdotool key ctrl+q
game_ended
