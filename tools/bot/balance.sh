#!/bin/bash
# SPDX-License-Identifier: MIT
# The Extended dungeon's balance, measured: the soak bot plays it to win
# (--balance) for many seeds of each class and the table says, per class,
# how long its games lasted and how deep they went.
#
#   tools/bot/balance.sh BUILD_DIR [SEEDS] [LEVELS] [TURNS] [JOBS]
set -u
build=${1:?usage: balance.sh BUILD_DIR [SEEDS] [LEVELS] [TURNS] [JOBS]}
seeds=${2:-40} levels=${3:-8} turns=${4:-20000} jobs=${5:-6}
bot=$build/drekmor_bot
[ -x "$bot" ] || { echo "no $bot" >&2; exit 2; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for class in Warrior Rogue Priest; do
    for seed in $(seq 1 "$seeds"); do
        echo "$class $seed"
    done
done | xargs -P "$jobs" -n 2 sh -c \
    "'$bot' --extended --balance --class \$0 --seed \$1 --levels $levels --turns $turns 2>/dev/null \
     | grep '^balance:'" >> "$out"
# balance: class C seed S levels L turns T deepest D end E
awk -v levels="$levels" '
    { c = $3; n[c]++; t[c, n[c]] = $9; d = $11; e = $13
      if (d >= 3) three[c]++
      if (d >= levels) bottom[c]++
      if (e == "won") won[c]++
      if (e == "died") died[c]++
      deep[c] += d }
    END {
      printf "%-8s %5s %12s %14s %9s %9s %6s %6s\n", "class", "games", "median turns",
          "mean deepest", "level 3+", "bottom", "won", "died"
      split("Warrior Rogue Priest", order, " ")
      for (k = 1; k <= 3; k++) {
        c = order[k]
        if (!(c in n)) continue
        m = n[c]
        for (i = 1; i <= m; i++) s[i] = t[c, i] + 0
        for (i = 2; i <= m; i++) { v = s[i]; j = i - 1
          while (j > 0 && s[j] > v) { s[j + 1] = s[j]; j-- } s[j + 1] = v }
        med = m % 2 ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2
        printf "%-8s %5d %12d %14.1f %8d%% %8d%% %5d%% %5d%%\n", c, m, med, deep[c] / m,
            100 * three[c] / m, 100 * bottom[c] / m, 100 * won[c] / m, 100 * died[c] / m
      }
    }' "$out"
