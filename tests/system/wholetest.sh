#!/usr/bin/env bash
# An operator and a respondent do the whole job from outside, as a person would: right-click,
# "О программе", OK, the code, Enter, the name, Enter, the instructions, 87 answers, the
# thank-you screen; the pointer is parked at (0, 0) after the start and after the finish.
source "$(dirname "$0")/desktop.sh"
program=$1

start_desktop
start_program "$program"
pid=$PID win=$WIN
about=$(open_about "$win") || fail "the About box did not open"
press_about_ok "$about"
xdotool mousemove 700 700
enter_subject
[ "$(pointer_at)" = "X=0 Y=0 " ] || fail "pointer not parked after the start: $(pointer_at)"

xdotool key Return # leave the instruction screen
for item in $(seq 87); do
    [ "$item" = 87 ] && xdotool mousemove 700 700
    xdotool key $(( (item * 7) % 5 + 1 )) Return
done
sleep 0.3
[ "$(pointer_at)" = "X=0 Y=0 " ] || fail "pointer not parked after the finish: $(pointer_at)"
xdotool mousemove 640 640
sleep 0.1
xdotool key 3 Return # the scale is gone: nothing happens
sleep 0.5
[ "$(pointer_at)" = "X=640 Y=640 " ] || fail "keys still acted after the finish"

# The thank-you text in blue, and no trace of the scale's black ruler.
import -window root "$WORK/screen.png"
blue=$(convert "$WORK/screen.png" -crop 960x150+20+60 +repage \
    -fx '(b > 0.8 && r < 0.2 && g < 0.2) ? 1 : 0' -format '%[fx:mean]' info:)
awk -v b="$blue" 'BEGIN { exit !(b > 0.01) }' || fail "no blue thank-you text on screen ($blue)"
scale=$(convert "$WORK/screen.png" -crop 800x40+110+560 +repage \
    -fx '(r < 0.1 && g < 0.1 && b < 0.1) ? 1 : 0' -format '%[fx:mean]' info:)
awk -v s="$scale" 'BEGIN { exit !(s == 0) }' || fail "the answer scale is still on screen ($scale)"

kill -0 $pid || fail "the program ended by itself"
xdotool key alt+F4
wait_exit $pid
[ "$CODE" = 0 ] || { cat "$WORK/out"; fail "exit code $CODE on close"; }
echo "PASS: whole test by keyboard, thank-you screen shown"
