#!/bin/bash
# SPDX-License-Identifier: MIT
# run_installed.sh PREFIX LOG: starts the installed program, waits
# for its plug-ins and its first window, checks what it loaded, then stops it.
set -u
prefix=$1 log=$2
fail() { echo "FAIL: $*"; echo "--- program output:"; cat "$log"; exit 1; }

"$prefix/bin/drekmor" --seed 7 > "$log" 2>&1 &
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
        wmclass=$(sed -n 's/^StartupWMClass=//p' "$prefix/share/applications/drekmor.desktop")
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
echo "installed copy ran: plug-ins loaded, pictures found"
