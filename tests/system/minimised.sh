#!/usr/bin/env bash
# The window minimised while the panel is hidden: the panel comes back, so that the window can
# be found again; brought back, the window hides the panel again; at the end it is there.
#   minimised.sh PROGRAM [tint2 | xfce4-panel]
source "$(dirname "$0")/desktop.sh"
program=$1
panel=${2:-tint2}

start_desktop
if [ "$panel" = xfce4-panel ]; then
    # Xfce's panel with its settings daemon, on a session bus, as in an Xfce session.
    command -v xfce4-panel >/dev/null || fail "xfce4-panel is missing (package xfce4-panel)"
    bus=$WORK/session-bus
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$bus" >/dev/null 2>&1 &
    PIDS+=($!)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$bus
    for i in $(seq 100); do [ -S "$bus" ] && break; sleep 0.05; done
    xfce4-panel >/dev/null 2>&1 &
    PIDS+=($!)
    for i in $(seq 200); do
        DOCK=$(xdotool search --onlyvisible --class xfce4-panel 2>/dev/null | head -n 1)
        [ -n "$DOCK" ] && break
        sleep 0.05
    done
    [ -n "$DOCK" ] || fail "xfce4-panel did not start"
    setxkbmap -layout us || fail "setxkbmap failed"
else
    start_panel
fi
start_program "$program"
[ "$(dock_state)" = IsUnMapped ] || fail "the panel is not hidden at the start"

wait_dock() {
    local i
    for i in $(seq 100); do
        [ "$(dock_state)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$2 (the panel is $(dock_state))"
}
for round in 1 2; do
    xdotool windowminimize --sync "$WIN"
    wait_dock IsViewable "round $round: the panel did not come back for the minimised window"
    xdotool windowactivate --sync "$WIN"
    wait_dock IsUnMapped "round $round: the panel was not hidden again when the window came back"
done
xdotool windowminimize --sync "$WIN"
wait_dock IsViewable "the panel did not come back"
kill -TERM "$PID"
wait_exit "$PID"
[ "$CODE" = 0 ] || fail "exit code $CODE"
[ "$(dock_state)" = IsViewable ] || fail "the panel is not there at the end"
[ "$(layouts)" = us ] || fail "the layouts are $(layouts) at the end"
echo "PASS: $panel: minimised twice, the panel shown and hidden again each time; there at the end"
