# SPDX-License-Identifier: MIT
# Shared by the end-to-end scripts that start the program more than once or
# read its screen (source it after setting `drekmor`): a work folder that is
# also the home and the data folder, starting the program, the screen.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/dialogs.sh"

work=$(mktemp -d /tmp/drekmor-e2e-XXXXXX)
game_pid=
# The work folder stays for a look when the run fails.
session_end() {
  local status=$?
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid"; fi
  if [ "$status" = 0 ]; then rm -rf "$work"; else echo "kept for a look: $work" >&2; fi
}
trap session_end EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/out" ] && { echo "--- program output (last lines)"; tail -n 30 "$work/out"; } >&2
  exit 1
}

# Nothing of a test lands in the real user's folders.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"

# Starts the program with the given arguments, its output appended to out.
start_game() {
  "$drekmor" "$@" >> "$work/out" 2>&1 &
  game_pid=$!
}
game_window() { window "$1" "$game_pid" || fail "no window '$1'"; }
focus() { timeout 3 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.2; }

# Waits up to 30 s for the program to end and checks its status.
game_ended() {
  for _ in $(seq 300); do kill -0 "$game_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game_pid" 2>/dev/null && fail "the program did not end"
  wait "$game_pid" || fail "the program ended with status $?"
  game_pid=
}

# A part ("W H X Y" in window coordinates) of a picture of the main window.
# Usage: cut PART IN OUT
cut() {
  local w h x y
  read -r w h x y <<< "$1"
  convert "$2" -crop "${w}x$h+$x+$y" +repage "$3"
}

# A part of the main window as on the screen now. Usage: grab WINDOW PART OUT
grab() {
  local X Y WIDTH HEIGHT SCREEN WINDOW w h x y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  read -r w h x y <<< "$2"
  import -window root -crop "${w}x$h+$((X + x))+$((Y + y))" +repage "$3"
}

# How many pixels of two pictures of one size differ clearly.
differing() { { compare -metric AE -fuzz 3% "$1" "$2" null: 2>&1 || true; } | awk '{ printf "%d", $1 }'; }

# The main window's parts, as "W H X Y" in window coordinates: the dungeon
# view without its look line at the bottom, and the map.
view_part="484 365 18 17"
map_part="263 159 522 17"

# A session on an X server of the test's own (screen "WxHxD"), managed by
# openbox; both stop with the session, after the process ids a test puts
# in `session_pids` (helpers it started beside the game).
source "$(dirname "${BASH_SOURCE[0]}")/../xserver.sh"
wm=
session_pids=
wm_session_start() {
  trap wm_session_end EXIT
  xserver_start -screen 0 "$1" || fail "no X server"
  unset WAYLAND_DISPLAY
  openbox_start || fail "openbox did not start"
}
wm_session_end() {
  local status=$? pid
  for pid in $session_pids $wm; do kill "$pid" 2>/dev/null; done
  xserver_stop
  (exit "$status")
  session_end
}

# Starts openbox on the display and waits up to 5 s until it manages it; its
# process id is left in `wm`.
openbox_start() {
  openbox --sm-disable > /dev/null 2>&1 &
  wm=$!
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"
}
