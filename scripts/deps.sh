#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# deps.sh [play|test] [--list]
# Installs the Debian packages that playing needs (play), or those and what
# the tests need too (test, the default), when they are missing. Safe to run
# again: it installs nothing that is already there. --list only prints the
# packages of the set, one a line.
set -euo pipefail

set_name=test list=
for arg in "$@"; do
  case $arg in
    play | test) set_name=$arg ;;
    --list) list=1 ;;
    *) echo "usage: $0 [play|test] [--list]" >&2; exit 2 ;;
  esac
done

play_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libx11-dev libxext-dev
  libfontconfig-dev fonts-dejavu-core zlib1g-dev libpng-dev
)
test_packages=(
  clang libclang-rt-14-dev clang-format googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps x11-utils openbox imagemagick desktop-file-utils shared-mime-info
  appstream groff-base man-db libxtst-dev libxdamage-dev lintian python3-yaml
)
packages=("${play_packages[@]}")
[ "$set_name" = test ] && packages+=("${test_packages[@]}")
if [ -n "$list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run=(sudo)
elif command -v sudo >/dev/null 2>&1 && [ -t 0 ]; then
  run=(sudo)
else
  echo "error: these packages are missing and cannot be installed without root: ${missing[*]}" >&2
  echo "       install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
  "${run[@]}" apt-get update
  "${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
