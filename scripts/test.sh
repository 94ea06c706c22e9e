#!/usr/bin/env bash
# Builds everything out of tree in build/ and runs every test, the end-to-end
# tests under a virtual X display included.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# One style: every tracked source as the committed .clang-format writes it.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
build=${DREKMOR_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
