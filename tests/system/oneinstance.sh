#!/usr/bin/env bash
# One test per desktop. A second start while the program runs takes over nothing: it ends with
# exit code 0 before any window of its own, and the running window comes back to the front,
# the panel still hidden; when the first ends, the operator's layouts and panel are exactly as
# they were. A first instance killed with SIGKILL blocks no later start.
source "$(dirname "$0")/desktop.sh"
program=$1

start_desktop
start_panel
setxkbmap -layout de || fail "setxkbmap failed"
before=$(setxkbmap -query)

qirn_windows() { xdotool search --name 'QIRN' 2>/dev/null | sort; }

start_program "$program"
first=$PID win=$WIN
[ "$(dock_state)" = IsUnMapped ] || fail "the panel is not hidden while the test runs"
windows=$(qirn_windows)
xdotool windowminimize --sync "$win"

started=$(date +%s%N)
mkdir "$WORK/second"
"$program" --results "$WORK/second" >"$WORK/second.out" 2>&1 &
second=$!
PIDS+=($second)
wait_exit $second
elapsed=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$CODE" = 0 ] || { cat "$WORK/second.out"; fail "the second start ended with $CODE"; }
[ -s "$WORK/second.out" ] && fail "the second start said: $(cat "$WORK/second.out")"
[ "$(qirn_windows)" = "$windows" ] || fail "the second start made a window: $(qirn_windows)"
[ -z "$(ls -A "$WORK/second")" ] || fail "the second start wrote $(ls -A "$WORK/second")"
wait_until 5 '[ "$(xdotool getactivewindow 2>/dev/null)" = "$win" ]' || fail "the running window was not brought to the front"
[ "$(dock_state)" = IsUnMapped ] || fail "the panel came back while the first test runs"
kill -0 $first || fail "the first instance ended"

kill -TERM $first
wait_exit $first
[ "$CODE" = 0 ] || fail "the first instance ended with $CODE"
[ "$(setxkbmap -query)" = "$before" ] || fail "the layouts are not given back: $(setxkbmap -query)"
[ "$(dock_state)" = IsViewable ] || fail "the panel is not back"

# Killed: its selection goes with its connection, and a new start is a first start again.
start_program "$program"
kill -KILL $PID
wait_exit $PID 2>/dev/null
wait_until 5 '[ "$(dock_state)" = IsViewable ] && [ "$(setxkbmap -query)" = "$before" ]'
[ "$(setxkbmap -query)" = "$before" ] || fail "the guardian did not give the layouts back"
start_program "$program"
[ "$(dock_state)" = IsUnMapped ] || fail "a start after a killed one did not take over"
xdotool key --window "$WIN" Escape
wait_exit $PID
[ "$CODE" = 0 ] || fail "exit code $CODE after Esc"
[ "$(setxkbmap -query)" = "$before" ] && [ "$(dock_state)" = IsViewable ] || fail "not given back at the end"

# A start while the one before is ending (its window closed, the workstation being given back)
# waits for it, and is then a first start: it must not end by itself.
start_program "$program"
ending=$PID
wait_until 3 '[ "$(layouts)" = de,us,ru ]'
kill -TERM $ending
"$program" >"$WORK/out" 2>&1 &
PID=$!
PIDS+=($PID)
wait_exit $ending
[ "$CODE" = 0 ] || fail "the ending instance ended with $CODE"
WIN=$(wait_for_window 'QIRN') || fail "a start while the one before was ending made no window"
sleep 1
kill -0 $PID 2>/dev/null || fail "a start while the one before was ending ended by itself: $(cat "$WORK/out")"
wait_until 3 '[ "$(dock_state)" = IsUnMapped ]' || fail "a start after an ending one did not take over"
kill -TERM $PID
wait_exit $PID
[ "$CODE" = 0 ] || fail "exit code $CODE after SIGTERM"
wait_until 3 '[ "$(setxkbmap -query)" = "$before" ] && [ "$(dock_state)" = IsViewable ]' || fail "not given back after the start that waited"
echo "PASS: the second start ended in $elapsed ms with code 0, no window, the first brought to the front;"\
     "a killed instance blocks nothing; a start while one ends waits for it"
