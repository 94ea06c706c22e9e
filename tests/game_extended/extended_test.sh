#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Extended dungeon in the real program, with real input: --extended
# offers it, Enter makes an Extended game of its kinds, quitting keeps it
# with a record that says so and the dialog remembers the choice; set back to
# Classic, the program still continues the kept game with the Extended kinds,
# and the game's recording plays back the same.
#
# The program runs from a copy of the build whose add-ons/extended/ holds the
# tests' fixture plug-in, as an installed Extended dungeon would lie.
#
# Usage (under xvfb-run): extended_test.sh DREKMOR FIXTURE
drekmor=$1
fixture=$2
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/session.sh"
out=$work/out
build=$(dirname "$drekmor")

game=$work/game
mkdir -p "$game/add-ons/extended"
cp "$build/Drekmor" "$build/libdrekmor.so" "$build/libdrekmor_platform.so" "$game/"
for library in "$build"/add-ons/*.so; do ln -s "$library" "$game/add-ons/"; done
ln -s "$build/add-ons/gfx" "$game/add-ons/gfx"
ln -s "$build/gfx" "$game/gfx"
ln -s "$fixture" "$game/add-ons/extended/"
drekmor=$game/Drekmor
conf=$XDG_CONFIG_HOME/drekmor/drekmor.conf
record=$HOME/.local/state/drekmor/continue.dks.record

start_game --seed 7 --extended
dialog=$(game_window "Setup Drekmor")
focus "$dialog"
import -window root "$work/dialog.png"
xdotool key Return
main=$(game_window "Drekmor")
wait_for_lines "^seed: 7" 1 || fail "no game was made"
grep -q "Adding creature type 'fx_ghost'" "$out" || fail "the Extended kinds were not loaded"
focus "$main"
for _ in 1 2 3; do xdotool key KP_5; sleep 0.2; done
import -window root "$work/game.png"
kill -TERM "$game_pid"
game_ended
grep -qx "dungeon=extended" "$record" || fail "the kept game's record does not say Extended"
grep -q "^new_game_dungeon = extended$" "$conf" || fail "the dialog did not keep the choice"

# The dialog back on Classic: the kept game comes back Extended all the same.
sed -i 's/^new_game_dungeon = extended$/new_game_dungeon = classic/' "$conf"
: > "$out"
start_game --continue
main=$(game_window "Drekmor")
wait_for_lines "^numlev 1 currlev: 0" 1 || fail "the kept game was not loaded"
grep -q "Adding creature type 'fx_ghost'" "$out" || fail "the kept game was loaded without its kinds"
kill -TERM "$game_pid"
game_ended
grep -qx "dungeon=extended" "$record" || fail "the continued game is no longer Extended"

recording=$(ls "$XDG_DATA_HOME"/drekmor/replays/*.dkr | head -n 1)
"$drekmor" --verify-replay "$recording" > "$work/verify" 2>&1 || { cat "$work/verify"; fail "the recording does not verify"; }
grep -qx "replay ok: 3 turns" "$work/verify" || { cat "$work/verify"; fail "the recording played otherwise"; }
echo "ok"
