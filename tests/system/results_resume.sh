#!/usr/bin/env bash
# A test killed (SIGKILL) with 30 items left and the 31st answered on screen, then continued:
# the same code and name bring the question, whose default answer (Enter) continues; the test
# goes on at item 31 in the same journal, and the report reads one whole test with 87 answers
# and the first 30 times as they were before the kill. Clear or sealed.
#   results_resume.sh PROGRAM clear|sealed
source "$(dirname "$0")/desktop.sh"
program=$1
mode=$2
results=$WORK/results
mkdir "$results"
sealing=()
key=()
if [ "$mode" = sealed ]; then
    "$program" --new-key "$WORK/key" >/dev/null || fail "--new-key failed"
    sealing=(--recipient "$WORK/key.pub")
    key=(--key "$WORK/key")
fi
answer() { echo $(( ($1 * 7 + $1 / 9) % 5 + 1 )); }
# The report's row of the folder's one record, as "name=value" lines.
report_row() {
    rm -rf "$WORK/report"
    "$program" --report "$results" --out "$WORK/report" "${key[@]}" >"$WORK/report.out" 2>&1 ||
        fail "the report: $(cat "$WORK/report.out")"
    /usr/bin/python3 - "$WORK/report/results.csv" <<'PYTHON'
import csv, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as table:
    rows = list(csv.DictReader(table))
assert len(rows) == 1, f'{len(rows)} rows'
for k, v in rows[0].items():
    print(f'{k}={v}')
PYTHON
}

start_desktop
start_program "$program" --results "$results" "${sealing[@]}"
pid=$PID
begin_test "$WIN"
for item in $(seq 30); do xdotool key "$(answer "$item")" Return; done
xdotool key "$(answer 31)"
# Item 30's line has reached the disk's copy once the program has taken the key.
if [ "$mode" = sealed ]; then
    wait_until 5 'grep -q "\"left\":30}" "$results"/*.resume 2>/dev/null' || fail "item 30 never reached the resume file"
else
    wait_until 5 'grep -q "\"type\":\"answer\",\"item\":31," "$results"/*.jsonl 2>/dev/null' ||
        fail "item 31's answer never reached the journal"
fi
kill -KILL $pid
wait_exit $pid 2>/dev/null
before=$(report_row) || exit 1
grep -qx 'status=incomplete' <<<"$before" || fail "before: not incomplete: $before"

start_program "$program" --results "$results" "${sealing[@]}"
pid=$PID
about=$(open_about "$WIN") || fail "the About box did not open"
press_about_ok "$about"
enter_subject
question=$(wait_for_window '^QIRN-WOSK$') || fail "no question about the unfinished test"
xdotool windowactivate --sync "$question" key Return
sleep 0.3
xdotool key Return # the part's instruction, then item 31
for item in $(seq 31 87); do
    [ "$item" = 87 ] && xdotool mousemove 700 700
    xdotool key "$(answer "$item")" Return
done
expect_finished
xdotool key alt+F4
wait_exit $pid
[ "$CODE" = 0 ] || fail "exit code $CODE: $(cat "$WORK/out")"

files=$(ls -A "$results")
[ "$(wc -l <<<"$files")" = 1 ] || fail "not one file in the folder: $files"
after=$(report_row) || exit 1
grep -qx 'status=complete' <<<"$after" || fail "after: not complete: $(grep status <<<"$after")"
for item in $(seq 87); do
    grep -qx "a$item=$(answer "$item")" <<<"$after" || fail "a$item: $(grep "^a$item=" <<<"$after")"
done
for item in $(seq 30); do
    was=$(grep "^t$item=" <<<"$before")
    [ "$(grep "^t$item=" <<<"$after")" = "$was" ] || fail "t$item changed: $was, now $(grep "^t$item=" <<<"$after")"
done
for item in $(seq 31 87); do
    grep -q "^t$item=[0-9]" <<<"$after" || fail "t$item missing after the break"
done
echo "PASS ($mode): killed with 30 items left and continued on Enter; one record, complete, 87 answers,"\
     "the first 30 times unchanged ($files)"
