#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The screenshot tool, run by every build, leaves nothing in the user's
# folders (no recording among their replays, no settings) and still draws.
#
# Usage: screenshot_folders_test.sh TOOL BUILD_DIR
set -euo pipefail
tool=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home"
(cd "$build" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_STATE_HOME -u XDG_CACHE_HOME \
  HOME="$work/home" "$tool" 7 "$work/shot.png") || { echo "FAIL: the tool failed"; exit 1; }
[ -s "$work/shot.png" ] || { echo "FAIL: no picture"; exit 1; }
left=$(cd "$work/home" && find . -mindepth 1 | head -5)
[ -z "$left" ] || { echo "FAIL: the tool wrote into the user's home:"; echo "$left"; exit 1; }
echo "nothing in the user's folders"
