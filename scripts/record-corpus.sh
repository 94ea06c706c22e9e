#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Records the suite's corpus of real games anew (tests/game_replay/corpus/):
# for a change that means to alter a rule, or the recording's format.
#   ./scripts/record-corpus.sh [BUILD_DIR]   (default build/, built already)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
# The bot works in its build folder: the path is whole.
corpus=$(pwd)/tests/game_replay/corpus
# Seed and levels of each game; a few minutes of the bot's play each.
for game in "21 1" "22 3" "23 2"; do
  read -r seed levels <<<"$game"
  file=$corpus/seed$seed-levels$levels.dkr
  "$build/drekmor_bot" --turns 900 --seed "$seed" --levels "$levels" --record "$file" >/dev/null
  DREKMOR_REPLAY_ANY_BUILD=1 "$build/Drekmor" --verify-replay "$file"
done
