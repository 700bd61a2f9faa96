# Sourced by the system tests: a private X desktop (Xvfb with openbox) that goes away with the
# test, whatever way the test ends.
#   start_desktop        sets DISPLAY
#   wait_for_window RE   prints the id of the first window whose name matches RE (5 s)
#   fail MESSAGE         reports and exits 1

set -u
WORK=$(mktemp -d)
export HOME=$WORK XDG_RUNTIME_DIR=$WORK
chmod 700 "$WORK"
PIDS=()

cleanup() {
    local pid
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_desktop() {
    local fd_file=$WORK/display
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
    PIDS+=($!)
    local i
    for i in $(seq 100); do
        [ -s "$fd_file" ] && break
        sleep 0.05
    done
    [ -s "$fd_file" ] || fail "Xvfb did not start"
    export DISPLAY=:$(cat "$fd_file")
    openbox >/dev/null 2>&1 &
    PIDS+=($!)
    for i in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    fail "openbox did not start"
}

wait_for_window() {
    local i id
    for i in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.05
    done
    return 1
}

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

# Starts the program $1 on the desktop; sets PID and WIN (its main window), output in $WORK/out.
start_program() {
    "$1" >"$WORK/out" 2>&1 &
    PID=$!
    PIDS+=($PID)
    WIN=$(wait_for_window 'QIRN') || fail "no window mapped"
}
