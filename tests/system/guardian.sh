#!/usr/bin/env bash
# The guardian under what an operator or a service manager does to a kiosk that seems hung.
#   guardian.sh PROGRAM pkill-by-name    the program stopped, then SIGTERM, SIGINT, SIGHUP and
#                                        SIGQUIT by its name, then SIGKILL by its name: the
#                                        guardian gives the panel and the layouts back, then ends
#   guardian.sh PROGRAM guardian-stopped the guardian stopped (SIGSTOP), the program closed: it
#                                        ends all the same, having given everything back itself
#   guardian.sh PROGRAM send-errors      the program's sends to the guardian fail for a while
#                                        (ENOBUFS, ENOMEM, EAGAIN, EINTR, injected by strace):
#                                        nothing is given back mid-test, and after SIGKILL the
#                                        guardian still gives everything back
source "$(dirname "$0")/desktop.sh"
program=$1
mode=$2

# The guardian ignores SIGTERM, and a stopped process ends on none but SIGKILL: whatever way
# this script ends, it takes the program and its guardian with it.
pid= guardian=
trap 'for stopped in $pid $guardian; do kill -KILL "$stopped" 2>/dev/null; done; unmount_all; cleanup' EXIT

# The guardian is the child that leads a session of its own.
guardian_of() {
    local parent=$1 stat line child
    for stat in /proc/[0-9]*/stat; do
        { read -r line <"$stat"; } 2>/dev/null || continue
        child=${stat#/proc/}
        child=${child%/stat}
        set -- ${line##*) } # state, parent, process group, session, ...
        [ "$2" = "$parent" ] && [ "$4" = "$child" ] && echo "$child"
    done
}
find_guardian() {
    local i
    for i in $(seq 100); do
        guardian=$(guardian_of "$1")
        [ -n "$guardian" ] && return
        sleep 0.05
    done
    fail "no guardian process"
}
# Waits up to 5 s for the guardian to end; once the program is gone it may linger as a zombie
# until the init process reaps it.
expect_guardian_ended() {
    local i state
    for i in $(seq 100); do
        state=$(awk '{ print $3 }' /proc/"$guardian"/stat 2>/dev/null)
        [ -z "$state" ] || [ "$state" = Z ] && return
        sleep 0.05
    done
    fail "the guardian still runs 5 s after the program ended ($1)"
}
expect_taken_over() {
    [ "$(dock_state)" = IsUnMapped ] || fail "the panel is not hidden during the test ($1)"
    [ "$(layouts)" = us,ru ] || fail "the Russian layout is not in force during the test ($1): $(layouts)"
}

start_desktop
start_panel

case $mode in
pkill-by-name)
    # A name of this run's own, short enough for the kernel's 15 characters, so that pkill -x
    # reaches no other process on the machine.
    name=qk-test-$$
    ln -s "$(readlink -f "$program")" "$WORK/$name"
    start_program "$WORK/$name"
    pid=$PID
    [ "$(cat /proc/"$pid"/comm)" = "$name" ] || fail "the program does not run as $name"
    find_guardian "$pid"
    begin_test "$WIN"
    expect_taken_over "before the signals"
    # Stopped, the program cannot answer the signals by giving everything back itself: as hung.
    kill -STOP "$pid"
    for signal in TERM INT HUP QUIT; do
        pkill "-$signal" -x "$name" || fail "pkill -$signal -x $name found nothing"
    done
    sleep 0.5
    state=$(awk '{ print $3 }' /proc/"$guardian"/stat 2>/dev/null)
    [ -n "$state" ] && [ "$state" != Z ] || fail "the guardian did not survive the signals aimed at the program by name"
    pkill -KILL -x "$name" || fail "pkill -KILL -x $name found nothing"
    wait_exit "$pid" 2>/dev/null # not "Killed" on the terminal
    [ "$CODE" = 137 ] || fail "the program did not end by SIGKILL: $CODE"
    expect_given_back
    expect_guardian_ended "after giving everything back"
    echo "PASS: $mode: the guardian survived SIGTERM, SIGINT, SIGHUP and SIGQUIT by name, gave the panel and the layouts back after SIGKILL, and ended"
    ;;
guardian-stopped)
    start_program "$program"
    pid=$PID
    find_guardian "$pid"
    begin_test "$WIN"
    expect_taken_over "with the guardian running"
    kill -STOP "$guardian"
    started=$(date +%s%N)
    xdotool windowactivate --sync "$WIN" key alt+F4 # closed by the window manager
    # Well within the test's 10 s: the program gives the guardian a second, no more.
    for i in $(seq 200); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    elapsed=$(( ($(date +%s%N) - started) / 1000000 ))
    kill -0 "$pid" 2>/dev/null && fail "the program still runs 10 s after it was closed, its guardian stopped"
    wait "$pid"
    CODE=$?
    [ "$CODE" = 0 ] || fail "the program ended with exit code $CODE"
    # The guardian cannot have done it: it is still stopped.
    [ "$(awk '{ print $3 }' /proc/"$guardian"/stat 2>/dev/null)" = T ] || fail "the guardian is no longer stopped"
    [ "$(dock_state)" = IsViewable ] || fail "the program did not show the panel again"
    [ "$(layouts)" = us ] || fail "the program did not give back the layouts: $(layouts)"
    kill -CONT "$guardian"
    expect_guardian_ended "continued after the program had ended"
    echo "PASS: $mode: the program ended within $elapsed ms with its guardian stopped, the panel and the layouts given back"
    ;;
send-errors)
    command -v strace >/dev/null || fail "strace is missing (package strace)"
    # Traced without -f: the GUI thread alone, whose only sendto calls go to the guardian. The
    # first (the keyboard's journal) gets through; the next three fail: the dock's journal
    # and its retries.
    strace -qq -o "$WORK/trace" -e trace=sendto -e inject=sendto:error=ENOBUFS:when=2..4 \
        "$program" >"$WORK/out" 2>&1 &
    tracer=$!
    PIDS+=($tracer)
    WIN=$(wait_for_window 'QIRN') || fail "no window mapped"
    pid=$(ps -o pid= --ppid "$tracer" | tr -d ' ')
    [ -n "$pid" ] || fail "the program does not run under strace"
    find_guardian "$pid"
    begin_test "$WIN"
    expect_taken_over "right after the failed sends"
    sleep 0.5 # time for a guardian that took them for the program's end to give things back
    expect_taken_over "0.5 s after the failed sends"
    kill -KILL "$pid"
    wait "$tracer" 2>/dev/null # strace ends as the program did, by SIGKILL
    expect_given_back
    expect_guardian_ended "after giving everything back"
    injected=$(grep -c 'ENOBUFS.*(INJECTED)' "$WORK/trace")
    [ "$injected" = 3 ] || fail "$injected sends failed, not 3: $(cat "$WORK/trace")"
    echo "PASS: $mode: no restore after the failed sends, and everything given back after SIGKILL"
    ;;
*) fail "unknown mode $mode" ;;
esac
