#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang's libFuzzer under ASan and UBSan, in a
# build tree of their own, and runs one (or all) for a while.
#   ./scripts/fuzz.sh TARGET [SECONDS]   one target (default 60 s)
#   ./scripts/fuzz.sh all [SECONDS]      each target in turn
#   ./scripts/fuzz.sh seeds              writes fuzz/corpus anew from a real game
# Inputs found grow a corpus in the build tree; the committed seeds stay few.
# A failing input is left in $build/findings/TARGET/ and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=(save_file save_play level_record creature_set object_set picture message recording settings settings_text)
what=${1:-}
seconds=${2:-60}
if [ -z "$what" ]; then
  echo "usage: $0 TARGET|all|seeds [SECONDS]   (targets: ${targets[*]})" >&2
  exit 2
fi
./scripts/deps.sh
root=$(pwd)
build=$(realpath -m "${DREKMOR_FUZZ_BUILD_DIR:-build-fuzz}")
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DDREKMOR_FUZZ=ON -DDREKMOR_TESTS=OFF -DDREKMOR_BENCH=OFF >/dev/null
# The build runs tools of its own (the picture generator): no leak reports there.
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" -j "${DREKMOR_JOBS:-6}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ "$what" = seeds ]; then
  rm -rf fuzz/corpus
  ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/fuzz_make_seeds" fuzz/corpus "$build"
  exit
fi

run() {
  local target=$1
  local corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  echo "== $target for ${seconds}s"
  local dirs=("$corpus")
  # The played target starts from the saved games of the save-file target.
  local seeds=$target
  [ "$target" = save_play ] && seeds=save_file
  # Long enough for the seeds whole: saved games and level records hold
  # 128 x 128 levels, the creature set every creature of two of them.
  local max_len=65536
  case $target in
    save_file | save_play | level_record) max_len=4194304 ;;
    creature_set) max_len=262144 ;;
  esac
  for d in "$root/fuzz/corpus/$seeds" "$root/fuzz/regressions/$target"; do
    [ -d "$d" ] && dirs+=("$d")
  done
  (cd "$findings" && "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=1024 -max_len=$max_len -print_final_stats=1 "${dirs[@]}" 2>&1 \
    | grep -E "DONE|^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)|ERROR|SUMMARY|Test unit written" \
    || true)
  if compgen -G "$findings/crash-*" >/dev/null || compgen -G "$findings/timeout-*" >/dev/null \
    || compgen -G "$findings/oom-*" >/dev/null || compgen -G "$findings/leak-*" >/dev/null; then
    echo "error: $target found failing inputs in $findings" >&2
    return 1
  fi
}

if [ "$what" = all ]; then
  status=0
  for t in "${targets[@]}"; do run "$t" || status=1; done
  exit $status
fi
run "$what"
