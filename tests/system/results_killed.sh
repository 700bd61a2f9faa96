#!/usr/bin/env bash
# The program is killed (SIGKILL) on an item picked at random, answered but not left: the
# guardian gives back the panel and the layouts, and the report of the folder shows the test
# incomplete with every answer given, the item on screen answered without a time, every item
# before it with its time, nothing after it.
#   results_killed.sh PROGRAM [ITEM]   ITEM (2 to 86) replays a run
source "$(dirname "$0")/desktop.sh"
program=$1
last=${2:-$(( RANDOM % 85 + 2 ))}
echo "killed on item $last"
results=$WORK/results
mkdir "$results"

start_desktop
start_panel
start_program "$program" --results "$results"
pid=$PID win=$WIN
begin_test "$win"
answers=()
for item in $(seq "$last"); do
    answers[item]=$(( (item * 3) % 5 + 1 ))
    xdotool key "${answers[item]}"
    [ "$item" = "$last" ] || xdotool key Return
done
[ "$(dock_state)" = IsUnMapped ] || fail "the panel is not hidden during the test"
[ "$(layouts)" = us,ru ] || fail "the Russian layout is not in force during the test: $(layouts)"
# The answer on screen has reached the journal once the program has taken the key.
for i in $(seq 100); do
    grep -q "\"type\":\"answer\",\"item\":$last," "$results"/*.jsonl 2>/dev/null && break
    sleep 0.05
done
kill -KILL $pid
wait_exit $pid 2>/dev/null # without the shell's word on the killed job
[ "$CODE" = 137 ] || fail "exit code $CODE, not that of SIGKILL"
expect_given_back

env -u DISPLAY "$program" --report "$results" --out "$WORK/report" >"$WORK/report.out" 2>&1
code=$?
[ "$code" = 0 ] || { cat "$WORK/report.out"; fail "the report ended with $code"; }
[ "$(ls -A "$WORK/report" | tr '\n' ' ')" = "codebook.csv group.pdf results.csv results.xlsx " ] ||
    fail "the report of an incomplete test: $(ls -A "$WORK/report")"
/usr/bin/python3 - "$WORK/report/results.csv" "$last" "${answers[*]}" <<'PYTHON' || fail "results.csv is not what was done"
import csv, sys
path, last, answers = sys.argv[1], int(sys.argv[2]), sys.argv[3].split()
with open(path, encoding='utf-8-sig', newline='') as table:
    rows = list(csv.DictReader(table))
assert len(rows) == 1, f'{len(rows)} rows'
row = rows[0]
wrong = [f'{name}={row[name]!r}' for name in ('finished', 'clan', 'adhocracy', 'hierarchy', 'market')
         if row[name]]
wrong += [] if row['status'] == 'incomplete' else [f'status={row["status"]}']
for item in range(1, 88):
    answer = answers[item - 1] if item <= last else ''
    if row[f'a{item}'] != answer:
        wrong.append(f'a{item}={row[f"a{item}"]!r}, not {answer!r}')
    if (row[f't{item}'] != '') != (item < last):
        wrong.append(f't{item}={row[f"t{item}"]!r}')
assert not wrong, ', '.join(wrong)
PYTHON
echo "PASS: killed on item $last: the panel and the layouts given back; in the report the test"\
     "is incomplete, with the answers to items 1 to $last and the times of those before $last"
