#!/bin/sh
# SPDX-License-Identifier: MIT
# A benchmark run keeps the game's settings, the game left off and the records
# of ended games in a scratch home of its own: the user's folders (a fake home
# here) stay empty. $1 is bench_game.
set -u
bench=$1
home=$(mktemp -d) || exit 1
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/data" "$home/state" "$home/home"
HOME=$home/home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    XDG_STATE_HOME=$home/state DREKMOR_HEADLESS=1 \
    "$bench" --benchmark_filter='BM_QuitKeepsGame|BM_StartupToDialog/|BM_GenerateToFirstLevel19' \
    --benchmark_min_time=0.01 >"$home/out" 2>&1 || { cat "$home/out"; exit 1; }
written=$(find "$home/config" "$home/data" "$home/state" "$home/home" -mindepth 1)
if [ -n "$written" ]; then
    echo "the benchmarks wrote into the user's folders:"
    echo "$written"
    exit 1
fi
if grep -q ERROR "$home/out"; then
    cat "$home/out"
    exit 1
fi
echo "the user's folders are untouched"
