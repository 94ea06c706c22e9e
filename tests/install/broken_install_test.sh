#!/bin/bash
# SPDX-License-Identifier: MIT
# broken_install_test.sh BUILD_DIR WORK_DIR CMAKE  (on an X display, with xdotool)
# A copy of the install with one part taken away: the program shows an alert
# that names what is missing and where it looked, and ends with status 1.
set -u
build=$(realpath -m "$1") work=$(realpath -m "$2") cmake=$3
fail() { echo "FAIL: $*"; [ -f "$work/out.log" ] && cat "$work/out.log"; exit 1; }

rm -rf "$work"
mkdir -p "$work/home" || fail "cannot make $work"
"$cmake" --install "$build" --prefix "$work/whole" > "$work/install.log" 2>&1 \
    || { cat "$work/install.log"; fail "cmake --install failed"; }
export HOME=$work/home XDG_DATA_HOME=$work/home/data

# name | what is removed (under the prefix) | what stderr says
cases=(
    "no creatures|lib/drekmor/add-ons/libstock_beasts.so|No creature kind was found in PREFIX/lib/drekmor/add-ons"
    "no objects|lib/drekmor/add-ons/libstock_goods.so|No object kind was found in PREFIX/lib/drekmor/add-ons"
    "no layout|share/drekmor/gfx/murkel layout|The picture PREFIX/lib/drekmor/gfx/murkel layout is missing"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name removed message <<< "$c"
    prefix=$work/${name// /_}
    cp -a "$work/whole" "$prefix" && rm "$prefix/$removed" || fail "$name: cannot prepare"
    expected=${message//PREFIX/$prefix}
    "$prefix/bin/drekmor" --seed 3 > "$work/out.log" 2>&1 &
    pid=$!
    alert=
    for _ in $(seq 300); do
        alert=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
        [ -n "$alert" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$alert" ] || { kill "$pid" 2>/dev/null; fail "$name: no alert"; }
    grep -qF "$expected" "$work/out.log" || { kill "$pid"; fail "$name: not said: $expected"; }
    # The alert is the only window shown: no dialog with an empty class list.
    [ "$(xdotool search --onlyvisible --pid "$pid" | wc -l)" -eq 1 ] \
        || { kill "$pid"; fail "$name: more than the alert is shown"; }
    sleep 0.3
    # Its one button sits in the lower right corner.
    eval "$(xdotool getwindowgeometry --shell "$alert")"
    xdotool mousemove $((X + WIDTH - 52)) $((Y + HEIGHT - 28)) click 1
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "$name: still running after Quit"; }
    wait "$pid"
    status=$?
    [ "$status" -eq 1 ] || fail "$name: ended with status $status, not 1"
    echo "$name: said so and ended with status 1"
done
