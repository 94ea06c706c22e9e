#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the game out of tree in build/ and starts it. Missing Debian packages
# are installed first (with apt-get as root, through sudo otherwise).
# Only what playing needs is installed, and only the game is built.
# -jN builds with N jobs (default: every core); the other arguments go to the
# game: ./scripts/play.sh -j2 --seed 42
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
if [[ ${1:-} =~ ^-j([1-9][0-9]*)$ ]]; then
  jobs=${BASH_REMATCH[1]}
  shift
fi
./scripts/deps.sh play
build=${DREKMOR_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The program, its two plug-ins and the picture set.
cmake --build "$build" -j "$jobs" --target Drekmor stock_beasts stock_goods picture_set icons
exec "$build/Drekmor" "$@"
