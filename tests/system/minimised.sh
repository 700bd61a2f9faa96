#!/usr/bin/env bash
# The window minimised while the panel is hidden: the panel comes back, so that the window can
# be found again; brought back, the window hides the panel again; at the end it is there.
#   minimised.sh PROGRAM [tint2 | xfce4-panel]
source "$(dirname "$0")/desktop.sh"
program=$1
panel=${2:-tint2}

start_desktop
start_panel "$panel"
start_program "$program"
[ "$(dock_state)" = IsUnMapped ] || fail "the panel is not hidden at the start"

wait_dock() {
    local state=$1
    wait_until 5 '[ "$(dock_state)" = "$state" ]' || fail "$2 (the panel is $(dock_state))"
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
