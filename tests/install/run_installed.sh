#!/bin/bash
# SPDX-License-Identifier: MIT
# run_installed.sh PREFIX LOG: starts the installed program, waits
# for its plug-ins and its first window, checks what it loaded, then stops it.
set -u
prefix=$1 log=$2
fail() { echo "FAIL: $*"; echo "--- program output:"; cat "$log"; exit 1; }

# Standard output apart, to see that it holds only the game's classic lines.
"$prefix/bin/drekmor" --seed 7 > >(tee "$log.stdout" >> "$log") 2> >(tee "$log.stderr" >> "$log") &
pid=$!
stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }
trap stop EXIT

# Up to 30 s for both plug-ins to be loaded.
for _ in $(seq 300); do
    grep -q '^Loading creatures done' "$log" && break
    kill -0 "$pid" 2>/dev/null || fail "the installed program ended early"
    sleep 0.1
done
grep -q '^Loading creatures done' "$log" || fail "plug-ins were not loaded in time"
# Pictures are read when the first level is drawn: with xdotool at hand on a
# display, choose the class, press Generate and wait for the game window.
if [ -n "${DISPLAY:-}" ] && command -v xdotool > /dev/null; then
    source "$(dirname "${BASH_SOURCE[0]}")/../e2e/dialogs.sh"
    dialog=$(window "Setup Drekmor" "$pid") || fail "no new-game dialog"
    sleep 0.5
    new_game_in "$dialog"
    game=$(window "Drekmor" "$pid") || fail "no game window after Generate"
    # The desktop entry's StartupWMClass names the window's class.
    if command -v xprop > /dev/null; then
        wmclass=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/io.github.drekmor.Drekmor.desktop")
        xprop -id "$game" WM_CLASS | grep -qF "\"$wmclass\"" \
            || fail "window class $(xprop -id "$game" WM_CLASS) is not StartupWMClass=$wmclass"
    fi
    for _ in $(seq 300); do
        grep -q '^loaded bitmap: add-ons/gfx/warrior/' "$log" && break
        sleep 0.1
    done
    sleep 0.5
    drawn=1
else
    echo "no display or no xdotool: only the start-up is checked"
    sleep 1
fi
kill -0 "$pid" 2>/dev/null || fail "the installed program ended early"

maps=$(cat "/proc/$pid/maps")
stop
trap - EXIT

grep -qxF "  Adding creature type 'Warrior'" "$log" || fail "the creature plug-in was not loaded"
grep -qxF "  Adding object type 'sword_basic'" "$log" || fail "the object plug-in was not loaded"
! grep -q 'load bitmap fail' "$log" || fail "pictures were not found"
if [ -n "${drawn:-}" ]; then
    grep -q '^loaded bitmap: gfx/' "$log" || fail "no picture read from gfx/"
    grep -q '^loaded bitmap: add-ons/gfx/warrior/' "$log" || fail "no picture read from add-ons/gfx/"
fi
# The game's libraries in use are the installed ones and no others.
lib=$(cd "$prefix/lib/drekmor" && pwd -P)
for so in libdrekmor.so libdrekmor_platform.so add-ons/libstock_beasts.so add-ons/libstock_goods.so; do
    grep -qF "$lib/$so" <<< "$maps" || fail "$so was not loaded from $lib"
done
# The path is all that follows the first five fields, spaces and all.
stray=$(sed -E 's/^([^ ]+ +){5}//' <<< "$maps" | sort -u \
        | grep -E '/lib(drekmor|drekmor_platform|stock_beasts|stock_goods)\.so$' | grep -vF "$lib/")
[ -z "$stray" ] || fail "loaded from elsewhere: $stray"
# A quiet program: standard output has the classic diagnostic lines alone,
# and no line says "fail" where nothing failed.
classic='^(Loading (creatures|objects)( done)?|  Addon version: 0x[0-9A-F]{4}|  Adding (creature|object) type .*'
classic+='|  Invalid version number, unloading addon!|  Skipping add-on .*|default CreateObjectBuilder'
classic+='|loaded bitmap: .*|load bitmap fail: .*|BRect\(l:.*\)|~CreatureSet\(\) - [0-9]+ creatues'
classic+='|attempting save\.\.\.|saved [0-9]+ creatures|loaded [0-9]+ creatures|[0-9]+ objects (saved|loaded)'
classic+='|numlev -?[0-9]+ currlev: -?[0-9]+|loading dungeon|load dungeon ok|comparing [0-9.]+ to [0-9.]+'
classic+='|invalid version|file corrupted, begin_mark not found|matching object add-on not loaded for \[.*\]'
classic+='|Instantiate object fail for \[.*\]|DungeonView::ScrollToPlayer\(\) - player not found|DkSettings: .*)$'
sleep 0.5
extra=$(grep -Ev "$classic" "$log.stdout")
[ -z "$extra" ] || fail "standard output has lines the classic game does not print: $extra"
! grep -i 'fail' "$log" || fail "a line says 'fail' where nothing failed"
if [ -n "${drawn:-}" ]; then
    grep -qx 'seed: 7' "$log.stderr" || fail "the seed of the new game is not on standard error"
fi
echo "installed copy ran: plug-ins loaded, pictures found"
