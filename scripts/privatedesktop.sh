# Sourced by the system tests, the benchmarks and the screenshot script: a private X desktop
# (Xvfb with openbox) with a private home, all gone with the script, whatever way it ends.
#   WORK, PIDS                         the private home, and the processes ended at the end
#   start_xserver [SCREEN [OPTION...]] Xvfb alone (SCREEN default 1280x1024x24, OPTIONs for
#                                      Xvfb); sets DISPLAY
#   start_desktop [SCREEN [OPTION...]] the same with openbox
#   start_wm COMMAND...                starts a window manager and waits until it runs
#   wait_until SECONDS CONDITION       polls the shell CONDITION every 50 ms until it holds;
#                                      fails (status 1) after SECONDS
#   wait_for_window RE                 prints the id of the first visible window whose name
#                                      matches RE (5 s)
#   fail MESSAGE                       reports and exits 1, unless the script has its own

WORK=$(mktemp -d)
export HOME=$WORK XDG_RUNTIME_DIR=$WORK
chmod 700 "$WORK"
PIDS=()

wait_until() {
    local i tries=$(($1 * 20))
    for ((i = 0; i < tries; i++)); do
        eval "$2" && return 0
        sleep 0.05
    done
    return 1
}

# Process $1 has not ended (an ended child not yet waited for is a zombie: it has).
running() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

cleanup() {
    local pid= i
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    # Some desktop components hang on the way out once their X server is gone (xfwm4 was seen
    # deadlocked in its exit): what is left after 3 s is killed.
    for i in $(seq 60); do
        for pid in "${PIDS[@]}"; do running "$pid" && break; pid=; done
        [ -z "$pid" ] && break
        sleep 0.05
    done
    for pid in "${PIDS[@]}"; do running "$pid" && kill -9 "$pid" 2>/dev/null; done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

declare -F fail >/dev/null || fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_xserver() {
    local screen=${1:-1280x1024x24} fd_file=$WORK/display i
    shift || true
    Xvfb -displayfd 3 -screen 0 "$screen" "$@" -noreset -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
    PIDS+=($!)
    wait_until 5 '[ -s "$fd_file" ]' || fail "Xvfb did not start"
    export DISPLAY=:$(cat "$fd_file")
}

# Starts the window manager given as a command and waits until it has taken the screen.
start_wm() {
    "$@" >/dev/null 2>&1 &
    PIDS+=($!)
    wait_until 10 "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
        fail "$1 did not start"
}

start_desktop() {
    start_xserver "$@"
    start_wm openbox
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
