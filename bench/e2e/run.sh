#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The end-to-end benchmark: the real program under Xvfb against the floor, a
# fight planned headless by e2e_fight (30 keys answered by a blow), and the
# headless work of a turn timed in the same run.
#
# Usage: bench/e2e/run.sh [BUILD_DIR] [--rounds N] [--idle SECONDS]
set -euo pipefail

build=${1:-build}
shift || true
for program in "$build/Drekmor" "$build/bench_e2e_latency" "$build/bench_ui_views" \
  "$build/bench_creatures" "$build/bench_walk" "$build/e2e_fight"; do
  [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done

out=$(mktemp)
fight=$(mktemp -d)
trap 'rm -f "$out"; rm -rf "$fight"' EXIT
"$build/e2e_fight" "$fight/flash.png" "$fight/final.png" 30 > "$fight/plan" \
  || { echo "no fight could be planned" >&2; exit 1; }
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench_e2e_latency" "$build/Drekmor" \
  --fight "$fight/plan" "$@" | tee "$out"

# The headless work of one full turn: a view redraw and a monsters' turn,
# and a whole key-press turn in the CPU time of every thread.
median() {
  "$1" --benchmark_filter="^$2\$" --benchmark_repetitions=10 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="\"$2_median\"" '$1 == name { print $4 / ($5 == "us" ? 1000 : ($5 == "ns" ? 1e6 : 1)) }'
}
draw=$(median "$build/bench_ui_views" BM_DrawDungeonView)
monsters=$(median "$build/bench_creatures" BM_MonstersTurn/level:1)
turn=$(median "$build/bench_walk" BM_HeadlessTurn/process_time)
echo "headless_draw_ms $draw"
echo "headless_monsters_ms $monsters"
echo "headless_whole_turn_ms $turn"
awk -v d="$draw" -v m="$monsters" -v t="$turn" '
  { v[$1] = $2 }
  END {
    work = d + m
    printf "headless_turn_ms %.3f\n", work
    printf "ratio.cpu_per_turn %.2f\n", v["cpu_per_turn_ms"] / work
    if (t > 0)
      printf "ratio.cpu_per_turn_whole_headless_turn %.2f\n", v["cpu_per_turn_ms"] / t
    # The same steps back to back: the work of the program without the cost of
    # coming back from idle.
    printf "ratio.cpu_per_turn_back_to_back %.2f\n", v["back_to_back.cpu_per_turn_ms"] / work
    if (t > 0)
      printf "ratio.cpu_per_turn_back_to_back_whole_headless_turn %.2f\n", v["back_to_back.cpu_per_turn_ms"] / t
    printf "ratio.step_final_p90 %.2f\n", v["step.final.p90"] / v["floor.final.p90"]
    printf "ratio.turn_in_place_final_p90 %.2f\n", v["turn_in_place.final.p90"] / v["floor.final.p90"]
    printf "ratio.scroll_final_p90 %.2f\n", v["scroll.final.p90"] / v["floor.final.p90"]
    printf "ratio.zoom_final_p90 %.2f\n", v["zoom.final.p90"] / v["floor.final.p90"]
    printf "ratio.fight_first_p90 %.2f\n", v["fight.first.p90"] / v["floor.first.p90"]
  }' "$out"
