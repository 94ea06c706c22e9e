#!/bin/bash
# SPDX-License-Identifier: MIT
# uninstall_test.sh BUILD_DIR WORK_DIR CMAKE UNINSTALL_SCRIPT
# Installs into a scratch prefix, removes it again by the manifest from a
# folder that holds a file named like the second half of a spaced name.
set -u
build=$(realpath -m "$1") work=$(realpath -m "$2") cmake=$3 script=$(realpath "$4")
prefix=$work/prefix
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work/here" "$prefix/share/applications" || fail "cannot make $work"
# Someone else's files in the same prefix stay.
echo keep > "$prefix/share/applications/other.desktop"
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 \
    || { cat "$work/install.log"; fail "cmake --install failed"; }
cp "$build/install_manifest.txt" "$work/manifest" || fail "no manifest"
grep -q 'murkel layout$' "$work/manifest" || fail "the manifest lists no spaced name"
grep -q '/bin/drekmor$' "$work/manifest" || fail "the manifest lists no launcher"
[ -f "$prefix/share/mime/mime.cache" ] || fail "the install refreshed no MIME cache"

cd "$work/here" || fail "cannot enter $work/here"
echo precious > layout
echo precious > murkel
"$cmake" -DMANIFEST="$work/manifest" -P "$script" > "$work/uninstall.log" 2>&1 \
    || { cat "$work/uninstall.log"; fail "uninstall failed"; }

[ "$(cat layout)" = precious ] && [ "$(cat murkel)" = precious ] \
    || fail "a file in the current folder was touched"
[ "$(cat "$prefix/share/applications/other.desktop")" = keep ] || fail "a file not ours was removed"
left=$(find "$prefix" -iname '*drekmor*' -o -name '*q_varlo*')
[ -z "$left" ] || fail "left behind: $left"
# The caches no longer name the game or its type.
! grep -rqi -e drekmor -e q_varlo "$prefix" || fail "a cache still names the game: $(grep -rli -e drekmor -e q_varlo "$prefix")"
# A second run finds everything gone and says so without failing.
"$cmake" -DMANIFEST="$work/manifest" -P "$script" > /dev/null 2>&1 || fail "a second uninstall failed"
echo "uninstalled: nothing of ours left"
