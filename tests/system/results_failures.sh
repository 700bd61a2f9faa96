#!/usr/bin/env bash
# The folder fails the record during the program's run. A folder that cannot take the first
# line stops the test on the entry screen, told to the operator there. Later the respondent sees
# nothing of it: the test goes on to the thank-you screen; what the file lacks is appended again
# line after line; a record still not whole when the window closes is named on stderr and, on
# screen, offered to be saved elsewhere.
#   results_failures.sh PROGRAM readonly   the folder turns read-only on the entry screen: told
#                                          there, no test begins; mended, Enter starts it
#   results_failures.sh PROGRAM fullstart  the same with the folder (a small tmpfs, so root
#                                          only) full
#   results_failures.sh PROGRAM removed    the folder is removed after item 20: told on stderr
#                                          and on screen after the close, saved elsewhere
#   results_failures.sh PROGRAM restored   ... and made again after item 60: saved into it,
#                                          never written there by the old folder's path
#   results_failures.sh PROGRAM full       the folder (a tmpfs) fills up after item 20 and stays
#                                          full: left unsaved on the operator's word, exit code
#                                          3; what the journal holds is reported
#   results_failures.sh PROGRAM freed      ... and has room again after item 60: the journal
#                                          catches up, whole, exit code 0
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
        mount_over "$WORK/out" -t tmpfs -o size=512k,mode=700 tmpfs
        # 1,400 tests stopped at item 86: no feedback report, and a table twice the folder's size.
        for n in $(seq 1400); do write_journal "$results/$n.jsonl" 86; done
        report
        code=$?
        [ "$code" = 1 ] || { cat "$WORK/report.err"; fail "a table too large for the folder: exit code $code, not 1"; }
        grep -qF "$WORK/out/results.csv: No space left on device" "$WORK/report.err" ||
            fail "stderr does not name results.csv and the reason: $(cat "$WORK/report.err")"
        # What fitted is whole; no part of what did not, no working file, is left.
        [ -z "$(ls -A "$WORK/out" | grep -vxE 'codebook\.csv|group\.pdf')" ] ||
            fail "the full folder holds: $(ls -A "$WORK/out")"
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
        [ "$(ls -A "$WORK/out" | sort | tr '\n' ' ')" = "codebook.csv filler group.pdf results.csv results.xlsx " ] ||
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
        [ "$(cat "$WORK/report.out")" = "2 complete and 0 incomplete records, 1 files skipped; written to $WORK/out: codebook.csv, group.pdf, results.csv, results.xlsx and 1 feedback reports" ] ||
            fail "the summary: $(cat "$WORK/report.out")"
        [ -z "$(ls -A "$WORK/tmp")" ] || fail "the report made $(ls -A "$WORK/tmp") in the temporary folder"
        [ "$(stat -c %a "$WORK/out")" = 700 ] || fail "the report's folder has mode $(stat -c %a "$WORK/out")"
        echo "PASS: control characters escaped, nothing made outside the report's folder"
        exit 0
        ;;
esac

case $mode in
    readonly) [ "$(id -u)" = 0 ] && reason='Read-only file system' || reason='Permission denied' ;;
    removed | restored) reason='No such file or directory' ;;
    full | fullstart | freed)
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
fill_up() {
    dd if=/dev/zero of="$results/filler" bs=4k 2>/dev/null
    dd if=/dev/zero of="$results/filler" bs=1 oflag=append conv=notrunc 2>/dev/null # the last bytes
    free=$(df --output=avail -B1 "$results" | tail -n 1)
    [ $free = 0 ] || fail "the tmpfs did not fill up: $free bytes free"
}
# The program's message box to the operator; prints its id.
message_box() { wait_for_window '^QIRN-WOSK$'; }
# Checks that the journal(s) in folder $1 hold the whole test: complete, every answer as given.
check_whole() {
    env -u DISPLAY "$program" --report "$1" --out "$WORK/report-$2" >"$WORK/report.out" 2>&1 ||
        { cat "$WORK/report.out"; fail "the report of $1 ended with $?"; }
    grep -q "^1 complete and 0 incomplete" "$WORK/report.out" || fail "$1: $(cat "$WORK/report.out")"
    ! grep -F .jsonl "$WORK/report.out" || fail "a warning on the journal in $1"
    /usr/bin/python3 - "$WORK/report-$2/results.csv" "${answers[*]}" <<'PYTHON' || fail "$1 does not hold the answers given"
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], encoding='utf-8-sig', newline='')))
assert [rows[0][f'a{item}'] for item in range(1, 88)] == sys.argv[2].split()
assert rows[0]['code'] == 'A-17' and rows[0]['name'] == 'Иванов И.И.', rows[0]
PYTHON
}

start_desktop
"$program" --results "$results" >"$WORK/out" 2>"$WORK/err" &
pid=$!
PIDS+=($pid)
win=$(wait_for_window 'QIRN') || fail "no window mapped"
about=$(open_about "$win") || fail "the About box did not open"
press_about_ok "$about"
case $mode in
    readonly) make_read_only "$results" ;;
    fullstart) fill_up ;;
esac
enter_subject
if [ "$mode" = readonly ] || [ "$mode" = fullstart ]; then
    # The header could not be written: told on the entry screen, and no test begins.
    box=$(message_box) || fail "no message box for the operator"
    [ -z "$(ls -A "$results" | grep -v -x filler)" ] || fail "a test began: $(ls -A "$results")"
    xdotool windowactivate --sync "$box" key Return
    wait_until 2 '! xdotool search --onlyvisible --name "^QIRN-WOSK$" >/dev/null' || fail "the message box stays"
    # Mended, Enter starts the test with the code and the name still in their fields.
    if [ "$mode" = fullstart ]; then
        rm "$results/filler"
    elif [ "$(id -u)" = 0 ]; then
        umount "$results" || fail "cannot undo the read-only mount"
        MOUNTS=()
    else
        chmod u+w "$results"
    fi
    xdotool windowactivate --sync "$win" key Return
    sleep 0.3
fi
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
        20,full | 20,freed)
            wait_for_item_left 20
            journal=$(ls "$results")
            inode=$(stat -c %i "$results/$journal")
            fill_up
            ;;
        60,freed) rm "$results/filler" ;;
    esac
done
expect_finished
kill -0 $pid || { cat "$WORK/err"; fail "the program ended before the close"; }
[ -z "$(xdotool search --onlyvisible --name '^QIRN-WOSK$' 2>/dev/null)" ] || fail "a message box during the test"
xdotool key alt+F4

case $mode in
    readonly | fullstart | freed)
        # Whole in the folder: nothing to tell at the end.
        wait_exit $pid
        [ "$CODE" = 0 ] || { cat "$WORK/err"; fail "exit code $CODE, not 0"; }
        [ ! -s "$WORK/err" ] || fail "the operator was told: $(cat "$WORK/err")"
        rm -f "$results/filler"
        check_whole "$results" folder
        # Appended to, never written anew.
        [ "$mode" != freed ] || [ "$(stat -c %i "$results/$journal")" = "$inode" ] || fail "the journal was replaced"
        [ "$(stat -c %a "$results"/*.jsonl)" = 600 ] || fail "the journal has mode $(stat -c %a "$results"/*.jsonl)"
        echo "PASS: $mode: $([ "$mode" = freed ] && echo "the journal caught up once the disk had room" ||
            echo "told on the entry screen, then the test whole"), exit code 0"
        exit 0
        ;;
esac

# The record not whole in the folder: told on stderr and on screen, once the window is gone,
# with the offer to save it elsewhere.
box=$(message_box) || fail "no message box for the operator"
wait_until 2 '[ -z "$(xdotool search --onlyvisible --name "QIRN\.WOSK" 2>/dev/null)" ]' ||
    fail "the test's window is still there under the message box"
grep -qE "^$results/[0-9]{8}-[0-9]{6}_A-17_[^/]*_[0-9a-f]{8}\.jsonl: .*$reason" "$WORK/err" ||
    fail "stderr does not name the journal and '$reason':"$'\n'"$(cat "$WORK/err")"
told=$(grep -F "$results/" "$WORK/err")
if [ "$mode" = full ]; then
    # Not saved, on the operator's word: the loss stands, exit code 3.
    xdotool windowactivate --sync "$box" key Tab Return
    wait_exit $pid
    [ "$CODE" = 3 ] || { cat "$WORK/err"; fail "left unsaved: exit code $CODE, not 3"; }
    left=$(ls -A "$results" | grep -v -x filler)
    [ "$left" = "$journal" ] || fail "the full folder holds, beside the filler: $left"
    # What the folder holds is the record up to where the disk filled: a torn line at most.
    env -u DISPLAY "$program" --report "$results" --out "$WORK/report" >"$WORK/report.out" 2>&1 ||
        { cat "$WORK/report.out"; fail "the report ended with $?"; }
    ! grep -F .jsonl "$WORK/report.out" || fail "a warning on the journal (a torn last line is none)"
    grep -q "^0 complete and 1 incomplete" "$WORK/report.out" || fail "the report: $(cat "$WORK/report.out")"
    echo "PASS: full: told on stderr and on screen, left unsaved: exit code 3; told: $told"
    exit 0
fi
# Saved: into the folder made again (the dialog opens there), or into another folder typed.
xdotool windowactivate --sync "$box" key Return
dialog=$(wait_for_window '^Save the record of the test$') || fail "no file dialog"
if [ "$mode" = removed ]; then
    mkdir "$WORK/saved"
    target=$WORK/saved
    xdotool windowactivate --sync "$dialog" key ctrl+a
    xdotool type --delay 10 "$target/$journal"
else
    target=$results
fi
xdotool windowactivate --sync "$dialog" key Return
wait_exit $pid
[ "$CODE" = 0 ] || { cat "$WORK/err"; fail "saved elsewhere: exit code $CODE, not 0"; }
grep -qF "saved as $target/$journal" "$WORK/err" || fail "stderr does not say where: $(cat "$WORK/err")"
[ "$(ls -A "$target")" = "$journal" ] || fail "$target holds: $(ls -A "$target")"
[ "$(stat -c %a "$target/$journal")" = 600 ] || fail "the saved journal has mode $(stat -c %a "$target/$journal")"
check_whole "$target" saved
echo "PASS: $mode: told on stderr and on screen once the window was gone, saved whole in $target, exit code 0"
