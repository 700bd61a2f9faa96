#!/usr/bin/env bash
# A rater's whole test by keyboard (--rater RELATION --results): the journal names the form and
# the rated manager, is scored by the same key, and holds nothing of the rater: no account name,
# no host name, in its lines or its file name. The report's table has the form in its column.
source "$(dirname "$0")/desktop.sh"
program=$1
relation=$2
results=$WORK/results
report=$WORK/report
mkdir "$results"

start_desktop
start_program "$program" --rater "$relation" --results "$results"
pid=$PID win=$WIN
about=$(open_about "$win") || fail "the About box did not open"
press_about_ok "$about"
xdotool type --delay 20 'M-3'
xdotool key Return
xdotool type --delay 20 'Петрова А.С.'
xdotool key Return
sleep 0.3
xdotool key Return # leave the instruction screen
answers=()
for item in $(seq 87); do
    answers[item]=$(( (item * 3 + item / 7) % 5 + 1 ))
    xdotool key "${answers[item]}" Return
done
expect_finished
xdotool key alt+F4
wait_exit $pid
[ "$CODE" = 0 ] || { cat "$WORK/out"; fail "exit code $CODE on close"; }

journals=("$results"/*)
[ ${#journals[@]} = 1 ] || fail "not one file in the folder: $(ls -A "$results")"
journal=${journals[0]}
name=${journal##*/}
[[ $name =~ ^[0-9]{8}-[0-9]{6}_M-3_[0-9a-f]{8}\.jsonl$ ]] || fail "journal named '$name' (a host in it?)"
for trace in "$(hostname)" "$(id -un)" "${USER:-}" "${LOGNAME:-}"; do
    [ ${#trace} -ge 3 ] || continue # a shorter one could be part of anything
    ! grep -qF -- "$trace" "$journal" || fail "the journal holds '$trace' of the rater's side"
done

scores=()
while read -r items; do
    sum=0
    for item in $items; do sum=$(( sum + answers[item] )); done
    scores+=("$(awk -v s=$sum 'BEGIN { printf "%.2f", s * 100 / 75 }')")
done <<<'1 5 12 13 18 20 21 22 23 24 25 47 48 49 50
         2 8 9 14 26 27 28 29 44 45 46 51 52 53 59
         4 10 11 16 17 19 34 36 37 38 39 40 56 57 58
         3 6 7 15 30 31 32 33 35 41 42 43 54 55 60'

/usr/bin/python3 - "$journal" "$relation" "${answers[*]}" "${scores[*]}" <<'PYTHON' || fail "the journal is not what was done"
import json, sys
path, relation, answers, scores = sys.argv[1], sys.argv[2], sys.argv[3].split(), sys.argv[4].split()
records = [json.loads(line) for line in open(path, encoding='utf-8').read().split('\n')[:-1]]
header = records[0]
assert header['type'] == 'header' and header['version'] == 2, header
assert (header['form'], header['code'], header['name'], header['host']) == (relation, 'M-3', 'Петрова А.С.', ''), header
left = [r for r in records if r['type'] == 'item']
assert [r['answer'] for r in left] == [int(a) for a in answers], left
finish = records[-1]
quadrants = 'Клановые элементы', 'Адхократические элементы', 'Иерархические элементы', 'Рыночные элементы'
assert finish['type'] == 'finish' and [f"{finish['scores'][q]:.2f}" for q in quadrants] == scores, finish
PYTHON

env -u DISPLAY -u WAYLAND_DISPLAY "$program" --report "$results" --out "$report" >"$WORK/report.out" 2>&1 ||
    { cat "$WORK/report.out"; fail "the report failed"; }
/usr/bin/python3 - "$report/results.csv" "$relation" <<'PYTHON' || fail "results.csv lacks the form"
import csv, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as table:
    rows = list(csv.DictReader(table))
assert [(r['form'], r['code'], r['status']) for r in rows] == [(sys.argv[2], 'M-3', 'complete')], rows
PYTHON
echo "PASS: the $relation's whole test recorded in $name: form $relation, the manager's code and"\
     "name, nothing of the rater; scores ${scores[*]}"
