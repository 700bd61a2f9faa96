#!/usr/bin/env bash
# The kiosk session as a display manager starts it: the session's launcher runs cage (headless
# here, no GPU, no input device), cage runs the program alone through XWayland, and the session
# ends when the program does. The window fills the output, a whole test runs, the layout the
# program wants is the one in force although XWayland takes its group from cage, and the
# workstation's settings (the results folder) apply although the session gives no option.
#   kiosk.sh PROGRAM LAUNCHER XKBGROUP
# cage refuses to run as root: as root the script runs itself again as nobody.
program=$(realpath "$1") launcher=$(realpath "$2") xkbgroup=$(realpath "$3")
if [ "$(id -u)" = 0 ]; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups env -u DISPLAY -u WAYLAND_DISPLAY \
        bash "$0" "$program" "$launcher" "$xkbgroup"
fi
source "$(dirname "$0")/desktop.sh"
unset DISPLAY WAYLAND_DISPLAY
command -v cage >/dev/null || fail "cage is missing (package cage)"

# The program the launcher finds on its PATH: the one under test, telling where XWayland is.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/qirnwosk" <<SH
#!/bin/sh
echo "\$DISPLAY" >"$WORK/display.new" && mv "$WORK/display.new" "$WORK/display"
"$program" "\$@" >"$WORK/out" 2>&1
code=\$?
echo \$code >"$WORK/code"
exit \$code
SH
chmod 755 "$WORK/bin/qirnwosk"
# The workstation's settings, where the program reads its system scope.
mkdir -p "$WORK/xdg/QIRN-WOSK" "$WORK/results"
printf '[General]\nresults=%s\n' "$WORK/results" >"$WORK/xdg/QIRN-WOSK/qirnwosk.conf"
export XDG_CONFIG_DIRS=$WORK/xdg
PATH=$WORK/bin:$PATH WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    "$launcher" >"$WORK/cage.log" 2>&1 &
session=$!
PIDS+=($session)
wait_until 10 '[ -s "$WORK/display" ]' || fail "cage did not start the program: $(tail -3 "$WORK/cage.log")"
export DISPLAY=$(cat "$WORK/display")
WIN=$(wait_for_window 'QIRN') || fail "no window mapped: $(cat "$WORK/out")"

# The layout in force: the one the X server's group picks from the layouts.
active() {
    local list
    IFS=, read -r -a list <<<"$(layouts)"
    echo "${list[$("$xkbgroup")]}"
}

geometry=$(xwininfo -id "$WIN" | sed -n 's/^ *-geometry //p')
[ "$geometry" = 1280x720+0+0 ] || fail "the window does not fill the output: $geometry"
wait_until 3 '[ "$(active)" = us ]' ||
    fail "us is not the layout in force: $(setxkbmap -query | tr '\n' ' ') group $("$xkbgroup")"

# A whole test by the keyboard. The window menu's keys go in one stream: headless cage takes
# the focus from the program's menu as soon as it maps.
# Under load the focus may still go first: asked again, three times at most.
for attempt in 1 2 3; do
    xdotool windowfocus --sync "$WIN" key --delay 30 Menu Up Return
    about=$(wait_for_window '^About$') && break
done
[ -n "$about" ] || fail "the About box did not open"
xdotool windowfocus --sync "$about" key Return
wait_until 3 '[ "$(active)" = ru ]' || fail "ru is not the layout in force after the About box: $(setxkbmap -query | tr '\n' ' ') group $("$xkbgroup")"
xdotool windowfocus --sync "$WIN"
enter_subject
xdotool key Return
for item in $(seq 87); do
    xdotool key $(( (item * 3) % 5 + 1 )) Return
done
expect_finished
# The operator closes the program from the window menu; the session ends with it.
xdotool key --delay 30 Menu Up Up Return
wait_exit "$session"
# (cage 0.1.4 at times aborts on its way out once its client has gone: its own status says
# nothing of the program's.)
[ "$CODE" != running ] || fail "the session did not end with the program"
[ "$(cat "$WORK/code" 2>/dev/null)" = 0 ] || fail "the program ended with $(cat "$WORK/code" 2>/dev/null): $(cat "$WORK/out")"
records=$(find "$WORK/results" -type f -name '*.jsonl' | wc -l)
[ "$records" = 1 ] || fail "the settings did not apply: $records records in the results folder"
grep -q '"type":"finish"' "$WORK/results"/*.jsonl || fail "the record has no finish"
echo "PASS: the kiosk session ran a whole test, kept its record and ended with the program"
