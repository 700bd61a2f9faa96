#!/usr/bin/env bash
# A whole test of the real program under strace, on a private desktop with a sound server and
# a session bus, as a respondent's session has them: the program, the guardian it forks and
# every thread of theirs open no file for writing, create, rename or remove nothing, start no
# other program, and talk over no socket but the display's, the sound server's and the session
# bus's. A second, short run without a sound server shows the one thing the sound library does
# then.
#
# Allowed, each for its reason:
#   /dev/null opened read-write   the guardian puts its standard streams there
#   mkdir failing with EEXIST     the sound library making sure its runtime directory exists
#   connect to the session bus    Qt's accessibility bridge asks there whether a screen reader
#                                 runs (it must be able to, for one to read the window)
# Not traced, since they touch no file: memfd_create (the sound library's shared memory with
# the server), socketpair (the guardian's channel), pipes (the signal pipe).
source "$(dirname "$0")/desktop.sh"
program=$1

for tool in strace pulseaudio dbus-daemon; do
    command -v "$tool" >/dev/null || fail "$tool is missing (packages strace, pulseaudio, dbus-daemon)"
done
SYSCALLS=execve,open,openat,openat2,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat
SYSCALLS+=,rmdir,link,linkat,symlink,symlinkat,truncate,mknod,mknodat,socket,connect,bind,listen

start_desktop
display_number=${DISPLAY#:}

# The session bus and the sound server of the respondent's session.
bus=$WORK/session-bus
dbus-daemon --session --nofork --nopidfile --address="unix:path=$bus" >/dev/null 2>&1 &
PIDS+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$bus
pulseaudio --daemonize=no -n --exit-idle-time=-1 --load="module-null-sink sink_name=silent" \
    --load="module-native-protocol-unix auth-anonymous=1" >/dev/null 2>&1 &
PIDS+=($!)
pulse=$XDG_RUNTIME_DIR/pulse/native
for i in $(seq 100); do
    [ -S "$bus" ] && [ -S "$pulse" ] && break
    sleep 0.05
done
[ -S "$bus" ] || fail "the session bus did not start"
[ -S "$pulse" ] || fail "the sound server did not start"

# Starts the program under strace, one trace file per process and thread ($1.PID).
start_traced() {
    strace -f -ff -qq -o "$1" -e trace="$SYSCALLS" "$program" >"$WORK/out" 2>&1 &
    pid=$!
    PIDS+=($pid)
    win=$(wait_for_window 'QIRN') || { cat "$WORK/out"; fail "no window mapped"; }
}

# Prints every traced call that breaks the rules; $1 is the trace prefix, $2 a directory the
# program may create (the sound library's runtime directory when no server runs) or "".
violations() {
    local prefix=$1 created=$2
    cat "$prefix".* | awk -v program="$program" -v created="$created" -v bus="$bus" \
        -v pulse="$pulse" -v x11="/tmp/.X11-unix/X$display_number" '
    function path(line) { return match(line, /"[^"]*"/) ? substr(line, RSTART + 1, RLENGTH - 2) : "" }
    /^(open|openat|openat2)\(/ {
        if ($0 ~ /O_(WRONLY|RDWR|CREAT|TRUNC|APPEND)/ && path($0) != "/dev/null") print
        next
    }
    /^(mkdir|mkdirat)\(/ {
        if ($0 !~ /= -1 EEXIST/ && !(created != "" && path($0) == created && $0 ~ /= 0$/)) print
        next
    }
    /^execve\(/ { if (path($0) != program) print; next }
    /^socket\(/ { if ($0 !~ /^socket\(AF_UNIX,/) print; next }
    /^connect\(/ {
        p = path($0)
        sound = p == pulse || p == "/var/run/pulse/native" || p == "/run/pulse/native" # or the system-wide one
        if ($0 !~ /sa_family=AF_UNIX/ || (p != x11 && p != bus && !sound)) print
        next
    }
    /^(creat|rename|renameat|renameat2|unlink|unlinkat|rmdir|link|linkat|symlink|symlinkat|truncate|mknod|mknodat|bind|listen)\(/ { print }
    '
}

# Run 1: the whole test, as wholetest.sh drives it, only slower, since strace slows the program.
start_traced "$WORK/trace"
about=$(open_about "$win" 0.5) || fail "the About box did not open"
press_about_ok "$about" 0.5
enter_subject 30 0.5
xdotool key Return # leave the instruction screen
for item in $(seq 87); do
    [ "$item" = 87 ] && xdotool mousemove 700 700
    xdotool key --delay 20 $(( (item * 7) % 5 + 1 )) Return
done
for i in $(seq 40); do
    [ "$(pointer_at)" = "X=0 Y=0 " ] && break
    sleep 0.1
done
[ "$(pointer_at)" = "X=0 Y=0 " ] || fail "the test did not reach its end (pointer at $(pointer_at))"
sleep 2.5 # the finish sound plays out
xdotool key alt+F4
wait_exit $pid
[ "$CODE" = 0 ] || { cat "$WORK/out"; fail "exit code $CODE on close"; }

found=$(violations "$WORK/trace" "")
[ -z "$found" ] || fail "the whole test broke the rules:"$'\n'"$found"
opens=$(cat "$WORK/trace".* | grep -c -E '^(open|openat|openat2)\(')
grep -q -E "^connect\(.*\"$pulse\"\\}, [0-9]+\) = 0" "$WORK/trace".* || fail "the program never reached the sound server"
grep -q -E "^connect\(.*X11-unix/X$display_number\"" "$WORK/trace".* || fail "no display connection traced"
processes=$(ls "$WORK/trace".* | wc -l)
peers=$(cat "$WORK/trace".* | grep -o -E '^connect\(.*sun_path=@?"[^"]*"' | sed 's/.*sun_path=//' | sort -u | tr '\n' ' ')
echo "whole test: $opens file opens in $processes processes and threads, none for writing but"\
     "/dev/null; connected to: $peers"

# Run 2: no sound server, in a fresh runtime directory: start, Esc.
export XDG_RUNTIME_DIR=$WORK/run2
mkdir -m 700 "$XDG_RUNTIME_DIR"
pulse=$XDG_RUNTIME_DIR/pulse/native
start_traced "$WORK/trace2"
xdotool windowactivate --sync "$win" key Escape
wait_exit $pid
[ "$CODE" = 0 ] || { cat "$WORK/out"; fail "exit code $CODE after Esc without a sound server"; }
found=$(violations "$WORK/trace2" "$XDG_RUNTIME_DIR/pulse")
[ -z "$found" ] || fail "the run without a sound server broke the rules:"$'\n'"$found"
leftover=$(find "$XDG_RUNTIME_DIR" -mindepth 1 | grep -v -x "$XDG_RUNTIME_DIR/pulse")
[ -z "$leftover" ] || fail "left behind without a sound server: $leftover"
[ -z "$(ls -A "$XDG_RUNTIME_DIR/pulse" 2>/dev/null)" ] || fail "files in $XDG_RUNTIME_DIR/pulse"
echo "PASS: no file written, no socket beyond the display, the sound server and the session bus"\
     "(without a sound server: only the empty directory \$XDG_RUNTIME_DIR/pulse)"
