#!/usr/bin/env bash
# Builds everything out of tree in build/ and runs every test, the end-to-end
# tests under a virtual X display included.
# -jN builds and tests with N jobs (default: every core); other arguments go
# to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
if [[ ${1:-} =~ ^-j([1-9][0-9]*)$ ]]; then
  jobs=${BASH_REMATCH[1]}
  shift
fi
./scripts/deps.sh test
# One style: every tracked source as the committed .clang-format writes it.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
build=${DREKMOR_BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" "$@"
