#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# An X server of a test's own, on a display number the server picks itself
# (-displayfd), so tests started side by side never share or race for one.
# -noreset: by default the server resets when its last client leaves, and a
# program started just then finds no display.
#
# Sourced: xserver_start [SERVER ARGS] sets DISPLAY and xserver_pid;
#          xserver_stop ends that server.
# Run:     xserver.sh [-a] [-s "SERVER ARGS"] COMMAND...  (as xvfb-run takes
#          them) runs COMMAND on a server of its own and answers its status.

xserver_pid=

# Up to three tries, each given 30 s: a loaded machine starts servers slowly.
xserver_start() {
    local dpy n
    dpy=$(mktemp /tmp/drekmor-xserver-XXXXXX) || return 1
    for _ in 1 2 3; do
        : > "$dpy"
        Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3> "$dpy" > /dev/null 2>&1 &
        xserver_pid=$!
        for _ in $(seq 300); do
            n=$(head -n 1 "$dpy")
            [ -n "$n" ] && break
            kill -0 "$xserver_pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -n "$n" ]; then
            rm -f "$dpy"
            export DISPLAY=":$n"
            return 0
        fi
        kill "$xserver_pid" 2>/dev/null
        wait "$xserver_pid" 2>/dev/null
        xserver_pid=
    done
    rm -f "$dpy"
    echo "xserver.sh: Xvfb did not start" >&2
    return 1
}

xserver_stop() {
    [ -n "$xserver_pid" ] || return 0
    kill "$xserver_pid" 2>/dev/null
    wait "$xserver_pid" 2>/dev/null
    xserver_pid=
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    args=()
    while [ $# -gt 0 ]; do
        case $1 in
            -a) shift ;;
            -s)
                read -r -a args <<< "$2"
                shift 2
                ;;
            *) break ;;
        esac
    done
    [ $# -gt 0 ] || { echo "usage: xserver.sh [-a] [-s \"SERVER ARGS\"] COMMAND..." >&2; exit 2; }
    xserver_start "${args[@]}" || exit 1
    trap xserver_stop EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    unset WAYLAND_DISPLAY
    "$@"
    exit $?
fi
