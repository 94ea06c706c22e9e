#!/bin/bash
# SPDX-License-Identifier: MIT
# deb_test.sh SOURCE_DIR WORK_DIR CMAKE
# Builds the game as Debian would (build type None with dpkg-buildflags, the
# program in /usr/games, tests off), installs it into a DESTDIR, makes a .deb
# of it and, where lintian is installed, fails on its errors that are the
# project's; those debhelper deals with (the changelog, stripping) are not.
# Ends with 77, skipped, without dpkg-deb or dpkg-buildflags.
set -u
source=$(realpath "$1") work=$(realpath -m "$2") cmake=$3
fail() { echo "FAIL: $*"; exit 1; }
for tool in dpkg-deb dpkg-buildflags dpkg-architecture; do
    command -v "$tool" > /dev/null || { echo "no $tool: skipped"; exit 77; }
done

rm -rf "$work"
mkdir -p "$work" || fail "cannot make $work"
build=$work/build root=$work/root
eval "$(dpkg-buildflags --export=sh)"
export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS" LDFLAGS
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# The settings debhelper's cmake step passes, and Debian's games folder.
"$cmake" -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_LIBDIR="lib/$multiarch" -DCMAKE_INSTALL_BINDIR=games \
    -DCMAKE_INSTALL_SYSCONFDIR=/etc -DCMAKE_INSTALL_LOCALSTATEDIR=/var \
    -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON -DCMAKE_VERBOSE_MAKEFILE=ON \
    -DDREKMOR_TESTS=OFF -DDREKMOR_BENCH=OFF -DDREKMOR_INSTALL_LICENSE=OFF \
    > "$work/configure.log" 2>&1 || { tail -n 30 "$work/configure.log"; fail "configure failed"; }
"$cmake" --build "$build" -j "$(nproc)" > "$work/build.log" 2>&1 \
    || { tail -n 30 "$work/build.log"; fail "the build failed"; }
# Tests off: nothing of the developers' tools is built.
for tool in drekmor_bot fuzz/fuzz_save_file drekmor_screenshot tools/pictures/draw_kinds; do
    [ -e "$build/$tool" ] && fail "built with the tests off: $tool"
done
# The distribution's flags reached the compiler.
grep -q -- "-fstack-protector-strong" "$work/build.log" || fail "the build did not use dpkg-buildflags"
DESTDIR=$root "$cmake" --install "$build" > "$work/install.log" 2>&1 \
    || { tail -n 30 "$work/install.log"; fail "the DESTDIR install failed"; }

# Debian's layout.
[ "$(readlink "$root/usr/games/drekmor")" = "../lib/$multiarch/drekmor/Drekmor" ] \
    || fail "/usr/games/drekmor is not the relative link ../lib/$multiarch/drekmor/Drekmor"
version=$("$root/usr/games/drekmor" --version) || fail "/usr/games/drekmor --version failed"
[ -d "$root/usr/share/doc/drekmor" ] || [ ! -e "$root/usr/share/doc" ] \
    || fail "the documentation is not in /usr/share/doc/drekmor: $(ls "$root/usr/share/doc")"
[ -e "$root/usr/share/doc/Drekmor" ] && fail "a documentation folder with a capital"
zcat -f "$root/usr/share/man/man6/drekmor.6" | grep -qF "/usr/games/drekmor" \
    || fail "the manual page does not name /usr/games/drekmor"

# What debhelper would add: the compressed manual page and changelog, the
# copyright file, the control file.
gzip -9n "$root/usr/share/man/man6/drekmor.6"
doc=$root/usr/share/doc/drekmor
mkdir -p "$doc" "$root/DEBIAN"
printf 'drekmor (%s-1) unstable; urgency=medium\n\n  * Built by the test.\n\n -- Drekmor Test <test@example.org>  %s\n' \
    "${version#Drekmor }" "$(date -R)" | gzip -9n > "$doc/changelog.Debian.gz"
{
    echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
    echo "Upstream-Name: drekmor"
    echo
    echo "Files: *"
    echo "Copyright: The Drekmor developers"
    echo "License: Expat"
    sed 's/^$/./; s/^/ /' "$source/LICENSE"
} > "$doc/copyright"
size=$(du -sk "$root" | cut -f1)
cat > "$root/DEBIAN/control" << CONTROL
Package: drekmor
Version: ${version#Drekmor }-1
Architecture: $(dpkg-architecture -qDEB_HOST_ARCH)
Maintainer: Drekmor Test <test@example.org>
Installed-Size: $size
Depends: libc6, libstdc++6, libsdl2-2.0-0, libsdl2-ttf-2.0-0, libpng16-16, libfontconfig1, fonts-dejavu-core
Section: games
Priority: optional
Homepage: https://drekmor.github.io/
Description: turn-based tile dungeon game
 A single-player, turn-based tile dungeon game: lead a hero through up to
 19 generated levels, fight monsters and save the game at any time.
CONTROL
find "$root" -type d -exec chmod 755 {} +
deb=$work/drekmor.deb
dpkg-deb --root-owner-group --build "$root" "$deb" > "$work/deb.log" 2>&1 \
    || { cat "$work/deb.log"; fail "dpkg-deb failed"; }

if ! command -v lintian > /dev/null; then
    echo "built $deb; no lintian to check it"
    exit 0
fi
lintian --tag-display-limit 0 "$deb" > "$work/lintian.log" 2>&1
# What debhelper does and this test does not: strip, the md5sums, the
# dependencies it works out.
debhelper='unstripped-binary-or-object|no-md5sums-control-file|missing-depends-on-sensible-utils'
debhelper+='|shlib-calls-exit|undeclared-elf-prerequisites|debian-changelog-file-missing'
errors=$(grep '^E: ' "$work/lintian.log" | grep -Ev "$debhelper")
cat "$work/lintian.log"
[ -z "$errors" ] || fail "lintian errors: $errors"
echo "built $deb: lintian finds no error of the project's"
