#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything out of tree in build/ and runs every test, the end-to-end
# tests under a virtual X display included.
#
#   ./scripts/test.sh [-jN] [CTEST ARGS]             the plain build
#   ./scripts/test.sh --sanitize [-jN] [CTEST ARGS]  ASan+UBSan, leak checks on, in build-asan/
#   ./scripts/test.sh --tsan [-jN] [CTEST ARGS]      TSan, the whole suite but the soak, in build-tsan/
#
# -jN builds and tests with N jobs (default: every core); other arguments go
# to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=plain
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    --sanitize) mode=address ;;
    --tsan) mode=thread ;;
    -j[1-9]*)
      [[ $1 =~ ^-j([1-9][0-9]*)$ ]] || break
      jobs=${BASH_REMATCH[1]}
      ;;
    *) break ;;
  esac
  shift
done
./scripts/deps.sh test
# One style: every tracked source as the committed .clang-format writes it.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
build=${DREKMOR_BUILD_DIR:-build}
supp=$PWD/scripts/sanitize
only=()
case $mode in
  address)
    build=$build-asan
    # Any report ends the process with a failure, leaks included.
    export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0
    export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # SDL's accelerated renderer loads Mesa's GL driver under Xvfb, and
    # swrast_dri.so keeps blocks only its own globals point to when SDL_Quit
    # unloads it; frames go through the window surface here, no GL loaded.
    export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
    ;;
  thread)
    build=$build-tsan
    export TSAN_OPTIONS=suppressions=$supp/tsan.supp:halt_on_error=1:second_deadlock_stack=1
    # A soak turn takes about 40 ms here: the soak plays under ASan instead
    # (scripts/soak.sh) and in the two other runs.
    only=(-LE '^soak$')
    ;;
esac
sanitize=()
[ "$mode" = plain ] || sanitize=(-DDREKMOR_SANITIZE="$mode")
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${sanitize[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" "${only[@]}" "$@"
