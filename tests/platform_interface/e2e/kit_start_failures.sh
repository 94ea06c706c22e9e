#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starting without a display, or without a usable font, ends at once with a
# clear line on standard error and exit status 1.
set -u
app="$1"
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
echo "PASS"
