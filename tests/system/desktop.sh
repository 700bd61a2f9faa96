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

# From the program's window $1 to the test's first item: the About box, OK, a code and a name,
# and the instruction screen left.
begin_test() {
    local about
    about=$(open_about "$1") || fail "the About box did not open"
    press_about_ok "$about"
    enter_subject
    xdotool key Return
}

# Waits up to 2 s for the pointer parked at the finish.
expect_finished() {
    wait_until 2 '[ "$(pointer_at)" = "X=0 Y=0 " ]' ||
        fail "the test did not reach its end (pointer at $(pointer_at))"
}

# Starts the program $1 on the desktop, with the options that follow; sets PID and WIN (its main
# window), output in $WORK/out.
start_program() {
    "$1" "${@:2}" >"$WORK/out" 2>&1 &
    PID=$!
    PIDS+=($PID)
    WIN=$(wait_for_window 'QIRN') || {
        wait_exit "$PID"
        fail "no window mapped (the program: $CODE) $(cat "$WORK/out")"
    }
}

# A private session bus in WORK, as a desktop session has one; sets DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
    local bus=$WORK/session-bus i
    dbus-daemon --session --nofork --nopidfile --address="unix:path=$bus" >/dev/null 2>&1 &
    PIDS+=($!)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$bus
    wait_until 5 '[ -S "$bus" ]' || fail "the session bus did not start (package dbus-daemon)"
}

# Starts the desktop's panel, tint2 (default) or Xfce's (with the session bus its settings
# daemon is reached on, as in an Xfce session), and gives the operator the single layout "us",
# as a workstation has them before the program takes it over; sets DOCK.
start_panel() {
    local panel=${1:-tint2} i
    command -v "$panel" >/dev/null || fail "$panel is missing (package $panel)"
    [ "$panel" = xfce4-panel ] && start_session_bus
    "$panel" >/dev/null 2>&1 &
    PIDS+=($!)
    for i in $(seq 200); do
        DOCK=$(xdotool search --onlyvisible --class "$panel" 2>/dev/null | head -n 1)
        [ -n "$DOCK" ] && break
        sleep 0.05
    done
    [ -n "$DOCK" ] || fail "$panel did not start"
    setxkbmap -layout us || fail "setxkbmap failed (package x11-xkb-utils)"
}
dock_state() { xwininfo -id "$DOCK" 2>/dev/null | sed -n 's/^ *Map State: //p'; }
layouts() { setxkbmap -query 2>/dev/null | sed -n 's/^layout: *//p'; }

# Waits up to 5 s for the guardian to give the operator's desktop of start_panel back.
expect_given_back() {
    wait_until 5 '[ "$(dock_state)" = IsViewable ] && [ "$(layouts)" = us ]'
    [ "$(dock_state)" = IsViewable ] || fail "the guardian did not show the panel again"
    [ "$(layouts)" = us ] || fail "the guardian did not give back the layouts: $(layouts)"
}

# Mounts over folder $1 (mount's options follow) until the script ends. A script that mounts
# calls private_mounts first, so that its mounts go with it even if it is killed.
MOUNTS=()
mount_over() {
    local folder=$1
    shift
    mount "$@" "$folder" || fail "cannot mount over $folder"
    MOUNTS+=("$folder")
}
unmount_all() { # lazily: a process still running may hold a file there
    local i
    for ((i = ${#MOUNTS[@]} - 1; i >= 0; i--)); do umount --lazy "${MOUNTS[i]}"; done
}
trap 'unmount_all; cleanup' EXIT

# As root: runs the script ($0, with its arguments) again in a mount namespace of its own.
private_mounts() {
    if [ "$(id -u)" = 0 ] && [ -z "${QIRNWOSK_OWN_MOUNTS:-}" ] && unshare --mount true 2>/dev/null; then
        rm -rf "$WORK"
        QIRNWOSK_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
    fi
}

# Makes folder $1 read-only to the program: a read-only bind mount as root, to whom the
# permission bits are no bar, the bits otherwise.
make_read_only() {
    if [ "$(id -u)" = 0 ]; then
        mount_over "$1" --bind "$1"
        mount -o remount,bind,ro "$1" || fail "cannot make $1 read-only"
    else
        chmod a-w "$1"
    fi
}
