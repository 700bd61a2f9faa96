#!/usr/bin/env bash
# A screen reader's view of a whole test: the program on a private X desktop with its own
# session bus and accessibility bus, driven from outside with the keyboard, and read through
# AT-SPI on every screen a person meets: the About box, the entry screen, item 1 before and
# after a point is chosen, item 61 with its new scale, the thank-you screen. $2, if given: the
# rater's relation, for a rater form.
source "$(dirname "$0")/../system/desktop.sh"
program=$1
relation=${2:-}
reader=$(dirname "$0")/screenreader.py

read_screen() {
    /usr/bin/python3 "$reader" "$1" $relation || fail "the $1 screen does not read right"
}

start_desktop
# The accessibility bus is started from the test's own session bus on demand and goes with it.
start_session_bus

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" ${relation:+--rater "$relation"} >"$WORK/out" 2>&1 &
pid=$!
PIDS+=($pid)
win=$(wait_for_window 'QIRN') || fail "no window mapped"
about=$(open_about "$win") || fail "the About box did not open"
read_screen about
xdotool windowactivate --sync "$about" key Return
read_screen entry

enter_subject
xdotool key Return # leave the instruction screen
read_screen item-open
xdotool key 3
read_screen item-chosen

xdotool key Return
for item in $(seq 2 60); do xdotool key 4 Return; done
read_screen item-61
for item in $(seq 61 87); do xdotool key 2 Return; done
read_screen thanks

kill -0 $pid || fail "the program ended by itself"
xdotool key alt+F4
wait_exit $pid
[ "$CODE" = 0 ] || { cat "$WORK/out"; fail "exit code $CODE on close"; }
echo "PASS: every screen reads right on the accessibility bus"
