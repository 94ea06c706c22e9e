#!/bin/bash
# SPDX-License-Identifier: MIT
# install_test.sh BUILD_DIR WORK_DIR CMAKE RUN_INSTALLED [XVFB_RUN]
set -u
build=$(realpath -m "$1") work=$(realpath -m "$2") cmake=$3 run_installed=$(realpath "$4")
source=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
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
         "$prefix/share/applications/io.github.drekmor.Drekmor.desktop" \
         "$prefix/share/metainfo/io.github.drekmor.Drekmor.metainfo.xml" \
         "$prefix/share/man/man6/drekmor.6" "$prefix/share/doc/drekmor/LICENSE" \
         "$prefix/share/mime/packages/application-x-vnd.q_varlo.Drekmor.save.xml" \
         "$prefix/share/mime/packages/application-x-drekmor-replay.xml" \
         "$prefix/share/applications/io.github.drekmor.Drekmor.Replay.desktop"; do
    [ -f "$f" ] || fail "not installed: $f"
done
# The pictures live in the data folder; the program reaches them beside itself.
[ "$(readlink "$lib/gfx")" = "../../share/drekmor/gfx" ] || fail "lib/drekmor/gfx is no link to the data folder"
[ "$(readlink "$lib/add-ons/gfx")" = "../../../share/drekmor/add-ons/gfx" ] \
    || fail "lib/drekmor/add-ons/gfx is no link to the data folder"
for size in 16 24 32 48 64 128 256; do
    for icon in "$prefix/share/icons/hicolor/${size}x$size/apps/io.github.drekmor.Drekmor.png" \
                "$prefix/share/icons/hicolor/${size}x$size/mimetypes/io.github.drekmor.Drekmor-save.png" \
                "$prefix/share/icons/hicolor/${size}x$size/mimetypes/io.github.drekmor.Drekmor-replay.png"; do
        [ -f "$icon" ] || fail "not installed: $icon"
        # Width and height sit at bytes 16..23 of a PNG header.
        dims=$(od -An -tu1 -j16 -N8 "$icon" | tr -s ' ')
        [ "$dims" = " 0 0 $((size / 256)) $((size % 256)) 0 0 $((size / 256)) $((size % 256))" ] \
            || fail "$icon is not ${size}x$size:$dims"
    done
done
# Nothing under another name than the application id: Flathub exports no other.
stray=$(find "$prefix/share/applications" "$prefix/share/metainfo" "$prefix/share/icons" -type f \
        ! -name 'io.github.drekmor.Drekmor*' ! -name '*.cache')
[ -z "$stray" ] || fail "not named by the application id: $stray"
[ "$(readlink "$prefix/bin/drekmor")" = "../lib/drekmor/Drekmor" ] \
    || fail "bin/drekmor is not the relative link ../lib/drekmor/Drekmor"
desktop=$prefix/share/applications/io.github.drekmor.Drekmor.desktop
metainfo=$prefix/share/metainfo/io.github.drekmor.Drekmor.metainfo.xml
grep -qx 'Exec=drekmor %f' "$desktop" || fail "desktop entry Exec"
grep -qx 'Icon=io.github.drekmor.Drekmor' "$desktop" || fail "desktop entry Icon"
grep -qF '<launchable type="desktop-id">io.github.drekmor.Drekmor.desktop</launchable>' "$metainfo" \
    || fail "the metainfo does not launch the desktop entry by its name"
if command -v desktop-file-validate > /dev/null; then
    out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] \
        || fail "desktop entry is not valid: $out"
fi
if command -v appstreamcli > /dev/null; then
    appstreamcli validate --no-net "$metainfo" > "$work/appstream.log" 2>&1 \
        || { cat "$work/appstream.log"; fail "the installed metainfo is not valid"; }
    # Pedantic too, but for the id's capital, which the id keeps (Flathub allows it),
    # and <developer>, which validators before AppStream 1.0 do not know yet.
    appstreamcli validate --no-net --pedantic "$metainfo" > "$work/pedantic.log" 2>&1
    hints=$(grep -E '^[EWIP]: ' "$work/pedantic.log" \
            | grep -v -e 'cid-contains-uppercase-letter' -e 'unknown-tag developer$')
    [ -z "$hints" ] || fail "the validator's hints: $hints"
fi
# The save files: a name pattern and a magic that any version of the format matches.
mime=$prefix/share/mime/packages/application-x-vnd.q_varlo.Drekmor.save.xml
grep -qF '<glob pattern="*.dks"/>' "$mime" || fail "the installed save type has no *.dks"
grep -qF '<icon name="io.github.drekmor.Drekmor-save"/>' "$mime" || fail "the save type has no icon"
if command -v update-mime-database > /dev/null; then
    # A save of another version (.03) is known by its bytes alone, a stranger is not.
    db=$work/mime
    mkdir -p "$db/packages" && cp "$mime" "$db/packages/" && update-mime-database "$db" 2> /dev/null
    if command -v gio > /dev/null; then
        # No extension, so the bytes alone say.
        printf '\001Drekmor.Save.03\0' > "$work/newer"
        printf '\001Drekmor.Saxe.02\0' > "$work/stranger"
        known() { XDG_DATA_DIRS=$work XDG_DATA_HOME=$work/none gio info -a standard::content-type "$1" 2> /dev/null | grep -qF application/x-vnd.q_varlo.Drekmor.save; }
        known "$work/newer" || fail "a save of format .03 is not known by its bytes"
        known "$work/stranger" && fail "a file that is no save is taken for one"
    fi
fi
# The recordings: their own type, name pattern, icon and magic, opened by an
# entry of their own in the watch mode.
replay_mime=$prefix/share/mime/packages/application-x-drekmor-replay.xml
replay_desktop=$prefix/share/applications/io.github.drekmor.Drekmor.Replay.desktop
grep -qF '<mime-type type="application/x-drekmor-replay">' "$replay_mime" \
    || fail "the recording's type is not application/x-drekmor-replay"
grep -qF '<glob pattern="*.dkr"/>' "$replay_mime" || fail "the recording's type has no *.dkr"
grep -qF '<icon name="io.github.drekmor.Drekmor-replay"/>' "$replay_mime" \
    || fail "the recording's type has no icon"
grep -qx 'Exec=drekmor --replay %f' "$replay_desktop" || fail "the recording's entry does not replay"
grep -qx 'MimeType=application/x-drekmor-replay;' "$replay_desktop" \
    || fail "the recording's entry does not open the recording's type"
grep -q '^MimeType=.*x-drekmor-replay' "$desktop" && fail "the game's entry claims the recordings"
if command -v desktop-file-validate > /dev/null; then
    out=$(desktop-file-validate "$replay_desktop" 2>&1) && [ -z "$out" ] \
        || fail "the recording's entry is not valid: $out"
fi
if command -v update-mime-database > /dev/null && command -v gio > /dev/null; then
    db=$work/mime
    mkdir -p "$db/packages" && cp "$replay_mime" "$db/packages/" && update-mime-database "$db" 2> /dev/null
    printf 'R\212\000\000\000DKREPLAY\001\000\000\000' > "$work/recorded"
    XDG_DATA_DIRS=$work XDG_DATA_HOME=$work/none gio info -a standard::content-type "$work/recorded" \
        2> /dev/null | grep -qF application/x-drekmor-replay \
        || fail "a recording is not known by its bytes"
fi

# Nothing from the build tree may be reachable: the installed copy stands alone.
unset LD_LIBRARY_PATH
cd "$work/elsewhere" || fail "cannot enter $work/elsewhere"
version=$("$prefix/bin/drekmor" --version) || fail "bin/drekmor --version failed"
project=$(sed -n 's/^project(Drekmor VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
[ "$version" = "Drekmor $project" ] || fail "--version says '$version', the project is $project"
# One version everywhere: the manual page, the newest release, the CMake package.
released=$(sed -n "s/.*<release version=\"$project\" date=\"\([0-9-]*\)\".*/\1/p" "$metainfo")
[ -n "$released" ] || fail "no release $project with its date in the metainfo"
grep -q "^\.TH DREKMOR 6 $released \"Drekmor $project\"" "$prefix/share/man/man6/drekmor.6" \
    || fail "the manual page is not of version $project, released $released"
grep -qF "PACKAGE_VERSION \"$project\"" "$prefix/lib/cmake/Drekmor/DrekmorConfigVersion.cmake" \
    || fail "the CMake package is not of version $project"
"$prefix/bin/drekmor" --version > /dev/full 2> /dev/null && fail "--version into a full disk ended with status 0"

# A private home, so the save file type the program registers lands here.
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
# Where no installed package provides the save type (XDG_DATA_DIRS leaves the
# prefix out), the program registers its own: the same file as the package's.
if [ -n "$xvfb" ]; then
    "$xvfb" -a -s "-screen 0 1024x768x24" bash "$run_installed" "$prefix" "$work/out.log" || exit 1
else
    env -u DISPLAY DREKMOR_HEADLESS=1 bash "$run_installed" "$prefix" "$work/out.log" || exit 1
fi
written=$XDG_DATA_HOME/mime/packages/application-x-vnd.q_varlo.Drekmor.save.xml
[ -f "$written" ] || fail "the program registered no save type in $XDG_DATA_HOME"
cmp -s "$written" "$mime" || fail "the type the program registers differs from the package's: $(diff "$mime" "$written")"
written=$XDG_DATA_HOME/mime/packages/application-x-drekmor-replay.xml
cmp -s "$written" "$replay_mime" \
    || fail "the recording's type the program registers differs from the package's: $(diff "$replay_mime" "$written")"
