#!/bin/bash
# SPDX-License-Identifier: MIT
# install_test.sh BUILD_DIR WORK_DIR CMAKE RUN_INSTALLED [XVFB_RUN]
set -u
build=$(realpath -m "$1") work=$(realpath -m "$2") cmake=$3 run_installed=$(realpath "$4")
xvfb=${5:-}
prefix=$work/prefix

fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work/elsewhere" "$work/home" || fail "cannot make $work"
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 \
    || { cat "$work/install.log"; fail "cmake --install failed"; }

lib=$prefix/lib/drekmor
for f in "$lib/Drekmor" "$lib/libdrekmor.so" "$lib/libdrekmor_platform.so" \
         "$lib/add-ons/libstock_beasts.so" "$lib/add-ons/libstock_goods.so" \
         "$lib/gfx/blackness" "$lib/add-ons/gfx/warrior/warrior.down" \
         "$prefix/share/drekmor/gfx/murkel layout" "$prefix/share/drekmor/screenshot.png" \
         "$prefix/share/applications/drekmor.desktop" \
         "$prefix/share/metainfo/io.github.drekmor.Drekmor.metainfo.xml" \
         "$prefix/share/man/man6/drekmor.6" "$prefix/share/doc/Drekmor/LICENSE" \
         "$prefix/share/mime/packages/application-x-vnd.q_varlo.Drekmor.save.xml"; do
    [ -f "$f" ] || fail "not installed: $f"
done
# The pictures live in the data folder; the program reaches them beside itself.
[ "$(readlink "$lib/gfx")" = "../../share/drekmor/gfx" ] || fail "lib/drekmor/gfx is no link to the data folder"
[ "$(readlink "$lib/add-ons/gfx")" = "../../../share/drekmor/add-ons/gfx" ] \
    || fail "lib/drekmor/add-ons/gfx is no link to the data folder"
for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/drekmor.png
    [ -f "$icon" ] || fail "not installed: $icon"
    # Width and height sit at bytes 16..23 of a PNG header.
    dims=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')
    [ "$dims" = " 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] \
        || fail "$icon is not ${size}x$size:$dims"
done
[ "$(readlink "$prefix/bin/drekmor")" = "../lib/drekmor/Drekmor" ] \
    || fail "bin/drekmor is not the relative link ../lib/drekmor/Drekmor"
grep -qx 'Exec=drekmor %f' "$prefix/share/applications/drekmor.desktop" || fail "desktop entry Exec"
grep -qx 'Icon=drekmor' "$prefix/share/applications/drekmor.desktop" || fail "desktop entry Icon"
if command -v desktop-file-validate > /dev/null; then
    desktop-file-validate "$prefix/share/applications/drekmor.desktop" || fail "desktop entry is not valid"
fi

# Nothing from the build tree may be reachable: the installed copy stands alone.
unset LD_LIBRARY_PATH
cd "$work/elsewhere" || fail "cannot enter $work/elsewhere"
version=$("$prefix/bin/drekmor" --version) || fail "bin/drekmor --version failed"
[[ "$version" =~ ^Drekmor\ [0-9]+\.[0-9]+$ ]] || fail "unexpected version line: $version"

# A private home, so the save file type the program registers lands here.
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
if [ -n "$xvfb" ]; then
    "$xvfb" -a -s "-screen 0 1024x768x24" bash "$run_installed" "$prefix" "$work/out.log"
else
    env -u DISPLAY DREKMOR_HEADLESS=1 bash "$run_installed" "$prefix" "$work/out.log"
fi
