#!/bin/bash
# SPDX-License-Identifier: MIT
# sdk_test.sh BUILD_DIR WORK_DIR CMAKE EXAMPLE_SOURCE GAME_TEST CTEST [SANITIZER]
set -u
build=$(realpath -m "$1") work=$(realpath -m "$2") cmake=$3
example=$(realpath "$4") game_test=$(realpath "$5") ctest=$6 sanitizer=${7:-}
# A game built with a sanitizer loads its runtime first only into programs
# built with it too: the example's test program is built the same way.
flags=()
case $sanitizer in
    address) flags=(-DCMAKE_CXX_FLAGS="-fsanitize=address,undefined"
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined") ;;
    thread) flags=(-DCMAKE_CXX_FLAGS="-fsanitize=thread"
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
        -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread") ;;
esac
prefix=$work/prefix data=$work/data
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work/elsewhere" "$work/home" "$data" || fail "cannot make $work"
"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 \
    || { cat "$work/install.log"; fail "cmake --install failed"; }

# The kit: the interface headers, the package, and nothing of the windows.
inc=$prefix/include/drekmor
for f in addons/CreatureAddon.h addons/ObjectAddon.h addons/AddonKinds.h addons/AddonStamp.h \
         creatures/Creature.h creatures/Object.h dungeon/Dungeon.h core/GameMessage.h; do
    [ -f "$inc/$f" ] || fail "not installed: $inc/$f"
done
for d in ui game platform/display platform/app; do
    [ ! -e "$inc/$d" ] || fail "window code in the kit: $inc/$d"
done
for f in DrekmorConfig.cmake DrekmorConfigVersion.cmake DrekmorPlugin.cmake; do
    [ -f "$prefix/lib/cmake/Drekmor/$f" ] || fail "not installed: lib/cmake/Drekmor/$f"
done
[ -f "$inc/testkit/TestKit.h" ] || fail "not installed: the test kit's header"
[ -f "$prefix/lib/drekmor/libdrekmor_testkit.so" ] || fail "not installed: the test kit's library"

# Out of tree, from another folder, against the installed copy only, with no
# build type (the plug-in is built optimised all the same); installing it with
# no prefix given puts it in the user's folder.
export HOME=$work/home XDG_DATA_HOME=$data XDG_CONFIG_HOME=$work/home/config
cd "$work/elsewhere" || fail "cannot enter $work/elsewhere"
"$cmake" -S "$example" -B cave-build -DCMAKE_PREFIX_PATH="$prefix" "${flags[@]}" \
    > "$work/cave.log" 2>&1 || { cat "$work/cave.log"; fail "configuring the example failed"; }
"$cmake" --build cave-build -j2 -v >> "$work/cave.log" 2>&1 \
    || { cat "$work/cave.log"; fail "building the example failed"; }
grep -E -- "-o CMakeFiles/cave\.dir/Bat\.cpp\.o" "$work/cave.log" | grep -q -- "-O2" \
    || { grep -E "Bat\.cpp" "$work/cave.log"; fail "the plug-in was not built optimised"; }
"$cmake" --install cave-build >> "$work/cave.log" 2>&1 \
    || { cat "$work/cave.log"; fail "installing the example failed"; }
user=$data/drekmor/add-ons
for f in libcave.so gfx/cave_bat/cave_bat.up_left gfx/torch/torch.inventory; do
    [ -f "$user/$f" ] || fail "the example did not install $user/$f"
done
linked=$(grep -a -o '/[^ ]*libdrekmor\.so' cave-build/CMakeFiles/cave.dir/link.txt)
[ "$linked" = "$prefix/lib/drekmor/libdrekmor.so" ] || fail "the example linked $linked"
# The example's own tests: whole games through the installed test kit.
if [ -x cave-build/cave_tests ]; then
    "$ctest" --test-dir cave-build --output-on-failure > "$work/cave-tests.log" 2>&1 \
        || { cat "$work/cave-tests.log"; fail "the example's tests through the test kit failed"; }
else
    grep -q "need GoogleTest" "$work/cave.log" || fail "the example's tests were not built"
fi
# The installed game checks the built plug-in.
"$prefix/bin/drekmor" --check-plugin cave-build/add-ons/libcave.so > "$work/check.log" 2>&1 \
    || { cat "$work/check.log"; fail "--check-plugin found a fault in the example"; }
grep -q "^\* cave_bat " "$work/check.log" && grep -q "^No faults\.$" "$work/check.log" \
    || { cat "$work/check.log"; fail "--check-plugin's report"; }
cp "$build/test-addons/libstamp_future.so" "$user/" || fail "no stamped test plug-in"

# The installed game, headless: the user's kinds after the shipped ones, the
# foreign stamp skipped with its line, and the game still starting.
log=$work/run.log
env -u DISPLAY DREKMOR_HEADLESS=1 "$prefix/bin/drekmor" --seed 7 > "$log" 2>&1 &
pid=$!
for _ in $(seq 100); do
    grep -q '^Loading creatures done' "$log" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
sleep 0.5
alive=yes
kill -0 "$pid" 2>/dev/null || alive=no
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ "$alive" = yes ] || { cat "$log"; fail "the game did not keep running"; }
kinds=$(grep -E "^  Adding (creature|object) type" "$log" | sed -E "s/^  Adding (creature|object) type //" | tr '\n' ' ')
[ "$kinds" = "'potion_health' 'bloody_mess' 'sword_basic' 'torch' 'Warrior' 'orc_basic' 'rat_white' 'cave_bat' " ] \
    || { cat "$log"; fail "kinds registered as: $kinds"; }
abi=$(sed -nE 's/.*DREKMOR_ADDON_ABI = ([0-9]+);.*/\1/p' "$prefix/include/drekmor/addons/AddonStamp.h")
[ "$(grep -c "^  Skipping add-on $user/libstamp_future.so: built for interface version $((abi + 1)), this game has $abi\$" "$log")" = 1 ] \
    || { cat "$log"; fail "no single line for the foreign stamp"; }
! grep -q "stamped code ran" "$log" || fail "the foreign plug-in's code ran"

# Playing it: the test program loads the shipped plug-ins beside itself and
# the user's folder after them.
cd "$build" || fail "no build tree"
rm -f "$user/libstamp_future.so"
"$game_test" || fail "the game with the example failed"
echo "the example built out of tree and played"
