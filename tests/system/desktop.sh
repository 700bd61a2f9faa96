# Sourced by the system tests: the private desktop of scripts/privatedesktop.sh (start_desktop,
# wait_for_window, fail, WORK, PIDS) and the steps the tests take on it.

set -u
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/privatedesktop.sh"

window_name() {
    xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

pointer_at() {
    xdotool getmouselocation --shell | grep -E '^(X|Y)=' | tr '\n' ' '
}

# Waits up to 5 s for process $1 (a child of this shell) to end; sets CODE to its exit code, or
# to "running".
wait_exit() {
    local i
    CODE=running
    for i in $(seq 100); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            CODE=$?
            return
        fi
        sleep 0.05
    done
}

# Opens "О программе" from the window menu of the program's window $1 (its last entry) and
# prints the About box's id. $2: how long the menu gets to open (s).
open_about() {
    xdotool windowactivate --sync "$1"
    xdotool mousemove 600 500 click 3
    sleep "${2:-0.3}"
    xdotool key Up Return
    wait_for_window '^About$'
}

# OK in the About box $1: the entry screen comes up, switched to subject entry.
press_about_ok() {
    xdotool windowactivate --sync "$1" key Return
    sleep "${2:-0.3}"
}

# Types a respondent's code and name, each followed by Enter: the test starts. $1: the delay
# between typed characters (ms), $2: the pause after the start (s).
enter_subject() {
    xdotool type --delay "${1:-20}" 'A-17'
    xdotool key Return
    xdotool type --delay "${1:-20}" 'Иванов И.И.'
    xdotool key Return
    sleep "${2:-0.3}"
}

# Starts the program $1 on the desktop, with the options that follow; sets PID and WIN (its main
# window), output in $WORK/out.
start_program() {
    "$1" "${@:2}" >"$WORK/out" 2>&1 &
    PID=$!
    PIDS+=($PID)
    WIN=$(wait_for_window 'QIRN') || fail "no window mapped"
}

# Starts tint2 as the desktop's panel and gives the operator the single layout "us", as a
# workstation has them before the program takes it over; sets DOCK.
start_panel() {
    local i
    tint2 >/dev/null 2>&1 &
    PIDS+=($!)
    for i in $(seq 100); do
        DOCK=$(xdotool search --onlyvisible --class tint2 2>/dev/null | head -n 1)
        [ -n "$DOCK" ] && break
        sleep 0.05
    done
    [ -n "$DOCK" ] || fail "tint2 did not start"
    setxkbmap -layout us || fail "setxkbmap failed (package x11-xkb-utils)"
}
dock_state() { xwininfo -id "$DOCK" 2>/dev/null | sed -n 's/^ *Map State: //p'; }
layouts() { setxkbmap -query 2>/dev/null | sed -n 's/^layout: *//p'; }

# Prints the only row of the report's table $1 as name=value lines; fails unless it has one.
report_row() {
    /usr/bin/python3 - "$1" <<'PYTHON'
import csv, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as table:
    rows = list(csv.DictReader(table))
if len(rows) != 1:
    sys.exit(f'{len(rows)} rows in {sys.argv[1]}')
for name, value in rows[0].items():
    print(f'{name}={value}')
PYTHON
}
