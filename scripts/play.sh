#!/usr/bin/env bash
# Builds the game out of tree in build/ and starts it. Missing Debian packages
# are installed first (with apt-get as root, through sudo otherwise).
# Arguments go to the game: ./scripts/play.sh --seed 42
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
build=${DREKMOR_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The program, its two plug-ins and the picture set; tests are left alone.
cmake --build "$build" -j "$(nproc)" --target Drekmor stock_beasts stock_goods picture_set icons
exec "$build/Drekmor" "$@"
