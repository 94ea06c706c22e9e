#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The long soak: TURNS turns of the soak bot under ASan+UBSan, shared out over
# JOBS games at once, each with its own seed and number of levels.
#
#   ./scripts/soak.sh TURNS [JOBS]     e.g. ./scripts/soak.sh 1000000 6
#
# Builds build-asan/ as ./scripts/test.sh --sanitize does (DREKMOR_BUILD_DIR
# names another tree; SOAK_SEED the first seed, 1 by default; SOAK_LEVELS the
# numbers of levels the games take in turn). Each game's
# output goes to soak-logs/ in that tree; the exit status is 1 when any game
# failed or a sanitizer reported.
set -euo pipefail
cd "$(dirname "$0")/.."
turns=${1:?usage: scripts/soak.sh TURNS [JOBS]}
jobs=${2:-6}
[[ $turns =~ ^[1-9][0-9]*$ && $jobs =~ ^[1-9][0-9]*$ ]] || {
  echo "usage: scripts/soak.sh TURNS [JOBS]" >&2
  exit 2
}
build=${DREKMOR_BUILD_DIR:-build-asan}
seed=${SOAK_SEED:-1}
supp=$PWD/scripts/sanitize
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDREKMOR_SANITIZE=address >/dev/null
cmake --build "$build" -j "$jobs" --target drekmor_bot stock_beasts stock_goods picture_set
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=0
export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
logs=$build/soak-logs
rm -rf "$logs"
mkdir -p "$logs"
# Few levels and many: a small game changes level often, a big one checks more.
read -ra levels <<<"${SOAK_LEVELS:-3 19 1 10 6 15}"
share=$(((turns + jobs - 1) / jobs))
start=$(date +%s)
pids=()
for ((i = 0; i < jobs; i++)); do
  n=$((i == jobs - 1 ? turns - share * (jobs - 1) : share))
  [ "$n" -gt 0 ] || continue
  l=${levels[i % ${#levels[@]}]}
  s=$((seed + i))
  echo "game $i: $n turns, seed $s, $l levels"
  "$build/drekmor_bot" --turns "$n" --seed "$s" --levels "$l" >"$logs/game-$i.log" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[i]}"; then
    failed=1
    echo "game $i failed:" >&2
    tail -n 40 "$logs/game-$i.log" >&2
  fi
done
tail -qn 1 "$logs"/game-*.log
echo "soak: $turns turns over ${#pids[@]} games in $(($(date +%s) - start)) s"
exit $failed
