#!/usr/bin/env bash
# A key held down since before the program started (held in another window, or stuck because
# its release was lost) reaches the program only as the server's repeats: Esc repeated must not
# end it on the entry screen; Esc pressed then still does.
source "$(dirname "$0")/desktop.sh"
program=$1

start_desktop
start_panel
trap 'xdotool keyup Escape 2>/dev/null; unmount_all; cleanup' EXIT

xdotool keydown Escape
start_program "$program"
sleep 1.5 # the server repeats a held key after 660 ms, 25 times a second
kill -0 "$PID" 2>/dev/null || fail "the program ended on a held Esc's repeats: $(cat "$WORK/out")"
xdotool keyup Escape

xdotool windowactivate --sync "$WIN" key Escape
wait_exit "$PID"
[ "$CODE" = 0 ] || fail "Esc pressed did not end the program: $CODE"
echo "PASS: the repeats of an Esc held from before ended nothing; Esc pressed ended the program"
