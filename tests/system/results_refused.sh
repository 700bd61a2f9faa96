#!/usr/bin/env bash
# A folder that --results cannot take (missing, a file, read-only) is refused before the
# workstation is touched: exit code 2, the folder named on stderr, and on the display not one
# window made, mapped or unmapped, no layout changed. The same watch on a folder that can take
# the record sees the program's window come, so that a watch that saw nothing means something.
source "$(dirname "$0")/desktop.sh"
private_mounts "$@"
program=$1

start_desktop
start_panel

# Everything that happens to the root's children and properties, in order; a mark is a
# property set on the root, seen when every event before it has been logged.
xev -root -event substructure -event property >"$WORK/events" 2>&1 &
PIDS+=($!)
mark() {
    local i
    for i in $(seq 100); do
        xprop -root -f "_QIRNWOSK_MARK_$1" 8s -set "_QIRNWOSK_MARK_$1" 1
        grep -q "(_QIRNWOSK_MARK_$1)" "$WORK/events" && return 0 # xev may not listen yet
        sleep 0.05
    done
    fail "the event watch does not see mark $1"
}
# The events logged between marks $1 and $2, one a line, but for the marks themselves (one set
# again before xev had written it down) and the window tint2 makes of its own a moment after it
# shows (a window's id tells its client: the bits above the lowest 21).
events_between() {
    local line
    awk -v from="(_QIRNWOSK_MARK_$1)" -v to="(_QIRNWOSK_MARK_$2)" 'BEGIN { RS = "" }
        index($0, to) { exit }
        on { gsub(/\n */, " "); print }
        index($0, from) { on = 1 }' "$WORK/events" |
        while read -r line; do
            [[ $line == PropertyNotify*_QIRNWOSK_MARK_* ]] && continue
            [[ $line =~ ^CreateNotify.*\ parent\ 0x[0-9a-f]+,\ window\ (0x[0-9a-f]+) ]] &&
                (( (BASH_REMATCH[1] >> 21) == (DOCK >> 21) )) && continue
            echo "$line"
        done
}

mkdir "$WORK/read-only"
make_read_only "$WORK/read-only"
touch "$WORK/file"
n=0
mark $n
for folder in "$WORK/missing" "$WORK/file" "$WORK/read-only"; do
    "$program" --results "$folder" >"$WORK/out" 2>"$WORK/err"
    code=$?
    mark $((++n))
    [ "$code" = 2 ] || { cat "$WORK/err"; fail "${folder##*/}: exit code $code, not 2"; }
    grep -qF "$folder" "$WORK/err" || fail "${folder##*/}: stderr does not name the folder: $(cat "$WORK/err")"
    seen=$(events_between $((n - 1)) $n)
    [ -z "$seen" ] || fail "${folder##*/}: the display saw:"$'\n'"$seen"
    [ "$(dock_state)" = IsViewable ] || fail "${folder##*/}: the panel is $(dock_state)"
    [ "$(layouts)" = us ] || fail "${folder##*/}: the layouts are $(layouts)"
    echo "refused ${folder##*/}: $(head -n 1 "$WORK/err")"
done

mkdir "$WORK/results"
start_program "$program" --results "$WORK/results"
xdotool windowactivate --sync "$WIN" key Escape
wait_exit $PID
mark $((++n))
[ "$CODE" = 0 ] || { cat "$WORK/out"; fail "exit code $CODE after Esc"; }
events_between $((n - 1)) $n | grep -q '^CreateNotify event' || fail "the watch missed the program's window"
[ -z "$(ls -A "$WORK/results")" ] || fail "a run without a test left $(ls -A "$WORK/results")"
echo "PASS: missing, a file and read-only refused with exit code 2 and nothing on the display;"\
     "an accepted folder: the window seen, no file without a test"
