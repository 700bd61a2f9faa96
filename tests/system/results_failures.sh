#!/usr/bin/env bash
# The folder fails the record in the middle of the program's run. The respondent sees nothing
# of it: the test goes on to the thank-you screen; at the close the program names the journal
# and the reason on stderr and ends with exit code 3, unless the record could be written whole
# at the finish after all.
#   results_failures.sh PROGRAM readonly   the folder turns read-only before the test starts
#   results_failures.sh PROGRAM removed    the folder is removed after item 20
#   results_failures.sh PROGRAM restored   ... and made again after item 60: the record is
#                                          written whole at the finish, exit code 0
#   results_failures.sh PROGRAM full       the folder (a small tmpfs, so root only) fills up
#                                          after item 20; what the journal holds is reported
# And the report's own folder failing it, with no display:
#   results_failures.sh PROGRAM reportfull  the report's folder (a tmpfs) is too small for
#                                          results.csv, or full when it is made again: exit
#                                          code 1, the file named, the old table kept whole
#   results_failures.sh PROGRAM reportshown what the folder holds reaches the terminal escaped,
#                                          and the report makes nothing outside its folder
source "$(dirname "$0")/desktop.sh"
private_mounts "$@"
program=$1
mode=$2
export LC_ALL=C.UTF-8 # the system's reasons in English
results=$WORK/results
mkdir "$results"

# A journal of items 1 to $2 answered 3, in file $1.
write_journal() {
    local item
    {
        printf '{"type":"header","format":"qirnwosk-journal","version":2,"program":"1","host":"ws-07",'
        printf '"started":"2026-12-23T10:15:00.000+03:00","code":"A-17","name":"%s","form":"self"}\n' "${3:-N}"
        for item in $(seq "$2"); do
            printf '{"type":"item","item":%d,"answer":3,"seconds":1.5}\n' "$item"
        done
    } >"$1"
}
report() { env -u DISPLAY "$program" --report "$results" --out "$WORK/out" >"$WORK/report.out" 2>"$WORK/report.err"; }

case $mode in
    reportfull)
        [ "$(id -u)" = 0 ] || { echo "SKIP: mounting a tmpfs needs root"; exit 77; }
        mkdir "$WORK/out"
        mount_over "$WORK/out" -t tmpfs -o size=64k,mode=700 tmpfs
        # 270 tests stopped at item 86: no profile, and a table four times the folder's size.
        for n in $(seq 270); do write_journal "$results/$n.jsonl" 86; done
        report
        code=$?
        [ "$code" = 1 ] || { cat "$WORK/report.err"; fail "a table too large for the folder: exit code $code, not 1"; }
        grep -qF "$WORK/out/results.csv: No space left on device" "$WORK/report.err" ||
            fail "stderr does not name results.csv and the reason: $(cat "$WORK/report.err")"
        [ -z "$(ls -A "$WORK/out")" ] || fail "the full folder holds: $(ls -A "$WORK/out")"
        # A good table of 5, then the folder full when it is made again.
        rm "$results"/*.jsonl
        for n in $(seq 5); do write_journal "$results/$n.jsonl" 86; done
        report || { cat "$WORK/report.err"; fail "the table of 5: exit code $?"; }
        cp "$WORK/out/results.csv" "$WORK/table-before"
        write_journal "$results/6.jsonl" 86
        dd if=/dev/zero of="$WORK/out/filler" bs=4k 2>/dev/null
        dd if=/dev/zero of="$WORK/out/filler" bs=1 oflag=append conv=notrunc 2>/dev/null
        report
        code=$?
        [ "$code" = 1 ] || fail "the table made again in a full folder: exit code $code, not 1"
        grep -qF "$WORK/out/results.csv" "$WORK/report.err" || fail "stderr does not name results.csv"
        cmp -s "$WORK/out/results.csv" "$WORK/table-before" || fail "the old table was not kept whole"
        [ "$(ls -A "$WORK/out" | sort | tr '\n' ' ')" = "filler results.csv " ] ||
            fail "the full folder holds: $(ls -A "$WORK/out")"
        echo "PASS: a table too large and a full folder: exit code 1, results.csv named, the old table kept"
        exit 0
        ;;
    reportshown)
        write_journal "$results/a.jsonl" 87
        printf 'x' >"$results/"$'\e]0;set title\a\e[2J'".jsonl" # no journal: named in a warning
        write_journal "$results/b.jsonl" 87 $'\e[2J'
        echo '{"type":"oops"}' >>"$results/b.jsonl" # named with its line
        mkdir "$WORK/tmp"
        TMPDIR=$WORK/tmp env -u XDG_RUNTIME_DIR "$program" --report "$results" --out "$WORK/out" \
            >"$WORK/report.out" 2>"$WORK/report.err" </dev/null
        code=$?
        [ "$code" = 0 ] || { cat "$WORK/report.err"; fail "exit code $code"; }
        ! grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$WORK/report.out" "$WORK/report.err" ||
            fail "a control character reached the terminal raw: $(cat -v "$WORK/report.err")"
        grep -qF '\x1b]0;set title\x07\x1b[2J.jsonl: line 1: not a journal' "$WORK/report.err" ||
            fail "the file is not named escaped: $(cat "$WORK/report.err")"
        grep -qF 'b.jsonl: line 89: not a line of a journal' "$WORK/report.err" ||
            fail "b.jsonl's line is not named: $(cat "$WORK/report.err")"
        [ "$(cat "$WORK/report.out")" = "2 complete and 0 incomplete records, 1 files skipped; written to $WORK/out: results.csv and 2 profiles" ] ||
            fail "the summary: $(cat "$WORK/report.out")"
        [ -z "$(ls -A "$WORK/tmp")" ] || fail "the report made $(ls -A "$WORK/tmp") in the temporary folder"
        [ "$(stat -c %a "$WORK/out")" = 700 ] || fail "the report's folder has mode $(stat -c %a "$WORK/out")"
        echo "PASS: control characters escaped, nothing made outside the report's folder"
        exit 0
        ;;
esac

case $mode in
    readonly) [ "$(id -u)" = 0 ] && reason='Read-only file system' || reason='Permission denied' ;;
    removed) reason='No such file or directory' ;;
    restored) ;;
    full)
        [ "$(id -u)" = 0 ] || { echo "SKIP: mounting a tmpfs needs root"; exit 77; }
        mount_over "$results" -t tmpfs -o size=64k,mode=700 tmpfs
        reason='No space left on device'
        ;;
    *) fail "unknown mode $mode" ;;
esac

# Waits until the program has written that item $1 was left.
wait_for_item_left() {
    local i
    for i in $(seq 100); do
        grep -q "\"type\":\"item\",\"item\":$1," "$results"/*.jsonl 2>/dev/null && return 0
        sleep 0.05
    done
    fail "item $1 never reached the journal"
}

start_desktop
"$program" --results "$results" >"$WORK/out" 2>"$WORK/err" &
pid=$!
PIDS+=($pid)
win=$(wait_for_window 'QIRN') || fail "no window mapped"
about=$(open_about "$win") || fail "the About box did not open"
press_about_ok "$about"
[ "$mode" = readonly ] && make_read_only "$results"
enter_subject
xdotool key Return # leave the instruction screen
answers=()
for item in $(seq 87); do
    answers[item]=$(( (item * 7) % 5 + 1 ))
    [ "$item" = 87 ] && xdotool mousemove 700 700
    xdotool key "${answers[item]}" Return
    case $item,$mode in
        20,removed | 20,restored)
            wait_for_item_left 20
            journal=$(ls "$results")
            rm -rf "$results"
            ;;
        60,restored) mkdir "$results" ;;
        20,full)
            wait_for_item_left 20
            dd if=/dev/zero of="$results/filler" bs=4k 2>/dev/null
            dd if=/dev/zero of="$results/filler" bs=1 oflag=append conv=notrunc 2>/dev/null # the last bytes
            free=$(df --output=avail -B1 "$results" | tail -n 1)
            [ $free = 0 ] || fail "the tmpfs did not fill up: $free bytes free"
            ;;
    esac
done
expect_finished
kill -0 $pid || { cat "$WORK/err"; fail "the program ended before the close"; }
xdotool key alt+F4
wait_exit $pid
if [ "$mode" = restored ]; then
    [ "$CODE" = 0 ] || { cat "$WORK/err"; fail "exit code $CODE, not 0"; }
    [ "$(ls -A "$results")" = "$journal" ] || fail "the folder made again holds: $(ls -A "$results")"
    permissions=$(stat -c %a "$results/$journal")
    [ "$permissions" = 600 ] || fail "the journal written again has mode $permissions"
    ! grep -F "$results" "$WORK/err" || fail "the operator was told of a loss, above"
    told="nothing"
else
    [ "$CODE" = 3 ] || { cat "$WORK/err"; fail "exit code $CODE, not 3"; }
    grep -qE "^$results/[0-9]{8}-[0-9]{6}_A-17_[^/]*_[0-9a-f]{8}\.jsonl: .*$reason" "$WORK/err" ||
        fail "stderr does not name the journal and '$reason':"$'\n'"$(cat "$WORK/err")"
    told=$(grep -F "$results/" "$WORK/err")
    [[ $told != *'()'* ]] || fail "an empty reason in: $told"
fi

if [ "$mode" = full ]; then
    left=$(ls -A "$results" | grep -v -x filler)
    [ "$(wc -l <<<"$left")" = 1 ] && [[ $left == *.jsonl ]] ||
        fail "the full folder holds, beside the filler: $left"
fi
if [ "$mode" = full ] || [ "$mode" = restored ]; then
    # What the folder holds is the record of the test: whole when written again at the finish,
    # up to where the disk filled otherwise.
    env -u DISPLAY "$program" --report "$results" --out "$WORK/report" >"$WORK/report.out" 2>&1
    code=$?
    [ "$code" = 0 ] || { cat "$WORK/report.out"; fail "the report ended with $code"; }
    ! grep -F .jsonl "$WORK/report.out" || fail "a warning on the journal (a torn last line is none)"
    kept=$(/usr/bin/python3 - "$WORK/report/results.csv" "${answers[*]}" "$mode" 2>&1 <<'PYTHON'
import csv, sys
path, answers, mode = sys.argv[1], sys.argv[2].split(), sys.argv[3]
with open(path, encoding='utf-8-sig', newline='') as table:
    rows = list(csv.DictReader(table))
assert len(rows) == 1, f'{len(rows)} rows'
row = rows[0]
kept = [row[f'a{item}'] for item in range(1, 88)]
left = [row[f't{item}'] != '' for item in range(1, 88)]
count = kept.index('') if '' in kept else 87
if mode == 'restored':
    assert row['status'] == 'complete' and row['clan'] and kept == answers and all(left), row
else:
    assert row['status'] == 'incomplete' and not row['clan'], row
    assert count >= 20 and kept[:count] == answers[:count] and not any(kept[count:]), f'answers {kept}'
    assert all(left[:20]) and not any(left[count:]), f'times {left}'
print(f'{row["status"]}, answers to items 1 to {count}')
PYTHON
    ) || fail "results.csv is not what the journal held: $kept"
    told+=" (the report: $kept)"
fi
echo "PASS: $mode: the thank-you screen shown, exit code $CODE, told: $told"
