#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starting without a display, or without a usable font, ends at once with a
# clear line on standard error and exit status 1: the kit's demo, and the
# game when it is given (on a display of the test's own for the font).
set -u
app="$1"
game="${2:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u DREKMOR_HEADLESS \
    XDG_RUNTIME_DIR="$work" timeout 20 "$app" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "no display: exit status $status"
grep -q "^cannot open a display: ." "$work/err" || fail "no display: message was: $(cat "$work/err")"

printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$work/fonts.conf"
FONTCONFIG_FILE="$work/fonts.conf" DREKMOR_HEADLESS=1 timeout 20 "$app" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 1 ] || fail "no font: exit status $status"
grep -q "^no usable font: ." "$work/err" || fail "no font: message was: $(cat "$work/err")"

# The game makes its dialog while the display opens: without a display, or
# without a font, it ends just the same, its dialog half made or not.
if [ -n "$game" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u DREKMOR_HEADLESS HOME="$work" \
        XDG_RUNTIME_DIR="$work" timeout 20 "$game" >"$work/out" 2>"$work/err"
    status=$?
    [ "$status" -eq 1 ] || fail "game, no display: exit status $status"
    grep -q "^cannot open a display: ." "$work/err" \
        || fail "game, no display: message was: $(cat "$work/err")"
    if [ -n "${DISPLAY:-}" ]; then
        FONTCONFIG_FILE="$work/fonts.conf" HOME="$work" timeout 20 "$game" >"$work/out" 2>"$work/err"
        status=$?
        [ "$status" -eq 1 ] || fail "game, no font: exit status $status"
        grep -q "^no usable font: ." "$work/err" \
            || fail "game, no font: message was: $(cat "$work/err")"
    fi
fi
echo "PASS"
