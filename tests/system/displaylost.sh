#!/usr/bin/env bash
# The program loses its display in the middle of a test. It must end within a few seconds,
# whatever its exit code, without a crash; its guardian must end too, after giving back what
# can still be given back.
#   displaylost.sh PROGRAM server-killed            the X server dies (SIGKILL) at item 3
#   displaylost.sh PROGRAM server-killed-at-finish  ... while the finish sound plays
#   displaylost.sh PROGRAM connection-cut           the server closes the program's connection
#                                                   (xkill) and stays: the guardian must show
#                                                   the panel again and give back the layouts
source "$(dirname "$0")/desktop.sh"
program=$1
mode=$2

start_desktop
xserver=${PIDS[0]} # start_desktop starts Xvfb first
[ "$(cat /proc/"$xserver"/comm 2>/dev/null)" = Xvfb ] || fail "cannot tell the X server's process"
start_panel
pulseaudio --daemonize=no -n --exit-idle-time=-1 --load="module-null-sink sink_name=silent" \
    --load="module-native-protocol-unix auth-anonymous=1" >/dev/null 2>&1 &
PIDS+=($!)


"$program" >"$WORK/out" 2>&1 &
pid=$!
PIDS+=($pid)
win=$(wait_for_window 'QIRN') || fail "no window mapped"
# The guardian is the child that leads a session of its own.
guardian_of() {
    local parent=$1 stat line child
    for stat in /proc/[0-9]*/stat; do
        read -r line <"$stat" 2>/dev/null || continue
        child=${stat#/proc/}
        child=${child%/stat}
        set -- ${line##*) } # state, parent, process group, session, ...
        [ "$2" = "$parent" ] && [ "$4" = "$child" ] && echo "$child"
    done
}
for i in $(seq 100); do
    guardian=$(guardian_of "$pid")
    [ -n "$guardian" ] && break
    sleep 0.05
done
[ -n "$guardian" ] || fail "no guardian process"

about=$(open_about "$win") || fail "the About box did not open"
press_about_ok "$about"
enter_subject
xdotool key Return 3 Return 4 Return # items 1 and 2 answered, item 3 on screen
[ "$(dock_state)" = IsUnMapped ] || fail "the panel is not hidden during the test"
[ "$(layouts)" = us,ru ] || fail "the Russian layout is not in force during the test: $(layouts)"
if [ "$mode" = server-killed-at-finish ]; then
    for item in $(seq 3 87); do
        [ "$item" = 87 ] && xdotool mousemove 700 700
        xdotool key 2 Return
    done
    sleep 0.2
    [ "$(pointer_at)" = "X=0 Y=0 " ] || fail "the test did not reach its end"
fi

case $mode in
    server-killed | server-killed-at-finish) kill -KILL "$xserver" ;;
    connection-cut) xkill -id "$win" >/dev/null ;;
    *) fail "unknown mode $mode" ;;
esac
started=$(date +%s%N)
wait_exit $pid
elapsed=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$CODE" != running ] || fail "the program still runs 5 s after losing its display"
case $CODE in
    131 | 132 | 133 | 134 | 135 | 136 | 139) cat "$WORK/out"; fail "the program crashed (exit $CODE)" ;;
esac

# The guardian ends as well; once the program is gone it may linger as a zombie until the
# init process reaps it.
for i in $(seq 100); do
    state=$(awk '{ print $3 }' /proc/"$guardian"/stat 2>/dev/null)
    [ -z "$state" ] || [ "$state" = Z ] && break
    sleep 0.05
done
[ -z "$state" ] || [ "$state" = Z ] || fail "the guardian still runs 5 s after the program ended"

if [ "$mode" = connection-cut ]; then
    expect_given_back
fi
echo "PASS: $mode: the program ended $elapsed ms after, with exit code $CODE; the guardian ended$(
    [ "$mode" = connection-cut ] && echo ", the panel and the layouts given back")"
