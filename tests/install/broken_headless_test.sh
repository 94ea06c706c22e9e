#!/bin/bash
# SPDX-License-Identifier: MIT
# broken_headless_test.sh BUILD_DIR WORK_DIR CMAKE
# A broken install started without a display, as a packager's smoke test
# runs it: it says what is missing and ends with status 1 at once, where no
# one could press an alert's button.
set -u
build=$(realpath -m "$1") work=$(realpath -m "$2") cmake=$3
fail() { echo "FAIL: $*"; [ -f "$work/out.log" ] && cat "$work/out.log"; exit 1; }

rm -rf "$work"
mkdir -p "$work/home" || fail "cannot make $work"
"$cmake" --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 \
    || { cat "$work/install.log"; fail "cmake --install failed"; }
rm "$work/prefix/lib/drekmor/add-ons/libstock_beasts.so"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
env -u DISPLAY -u WAYLAND_DISPLAY DREKMOR_HEADLESS=1 timeout 20 "$work/prefix/bin/drekmor" --seed 3 \
    > "$work/out.log" 2>&1
status=$?
[ "$status" -ne 124 ] || fail "still waiting after 20 s"
[ "$status" -eq 1 ] || fail "ended with status $status, not 1"
grep -qF "No creature kind was found in $work/prefix/lib/drekmor/add-ons" "$work/out.log" \
    || fail "the message does not say what is missing"
echo "said what is missing and ended with status 1"
