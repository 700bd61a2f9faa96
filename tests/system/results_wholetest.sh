#!/usr/bin/env bash
# The whole test by keyboard with --results, with a change of mind on item 5, then the report
# of the folder without a display: the journal holds every step in order, the table what was
# pressed and the scores the key gives, the profile the respondent and the four scores.
source "$(dirname "$0")/desktop.sh"
program=$1
results=$WORK/results
report=$WORK/report
mkdir "$results"

start_desktop
start_program "$program" --results "$results"
pid=$PID win=$WIN
begin_test "$win"
answers=()
for item in $(seq 87); do
    answers[item]=$(( (item * 7 + item / 9) % 5 + 1 ))
    [ "$item" = 87 ] && xdotool mousemove 700 700
    if [ "$item" = 5 ]; then
        answers[item]=4
        xdotool key 2 4 Return
    else
        xdotool key "${answers[item]}" Return
    fi
done
expect_finished
xdotool key alt+F4
wait_exit $pid
[ "$CODE" = 0 ] || { cat "$WORK/out"; fail "exit code $CODE on close"; }

journals=("$results"/*)
[ ${#journals[@]} = 1 ] || fail "not one file in the folder: $(ls -A "$results")"
journal=${journals[0]}
name=${journal##*/}
[[ $name =~ ^[0-9]{8}-[0-9]{6}_A-17_.*_[0-9a-f]{8}\.jsonl$ ]] || fail "journal named '$name'"
[ "$(stat -c %a "$journal")" = 600 ] || fail "journal has mode $(stat -c %a "$journal"), not 600"

# The scores as the key gives them, from the answers pressed.
key='1 5 12 13 18 20 21 22 23 24 25 47 48 49 50
     2 8 9 14 26 27 28 29 44 45 46 51 52 53 59
     4 10 11 16 17 19 34 36 37 38 39 40 56 57 58
     3 6 7 15 30 31 32 33 35 41 42 43 54 55 60'
scores=()
while read -r items; do
    sum=0
    for item in $items; do sum=$(( sum + answers[item] )); done
    scores+=("$(awk -v s=$sum 'BEGIN { printf "%.2f", s * 100 / 75 }')")
done <<<"$key"
echo "answers: ${answers[*]}; scores: ${scores[*]}"

/usr/bin/python3 - "$journal" "${answers[*]}" "${scores[*]}" <<'PYTHON' || fail "the journal is not what was done"
import json, sys
path, answers, scores = sys.argv[1], sys.argv[2].split(), sys.argv[3].split()
lines = open(path, encoding='utf-8').read().split('\n')
assert lines[-1] == '', 'the journal does not end in a line feed'
records = [json.loads(line) for line in lines[:-1]]
header = records[0]
assert header['type'] == 'header' and header['format'] == 'qirnwosk-journal', header
assert (header['code'], header['name']) == ('A-17', 'Иванов И.И.'), header
expected = []
for item in range(1, 88):
    for chosen in ([2, 4] if item == 5 else [int(answers[item - 1])]):
        expected.append({'type': 'answer', 'item': item, 'answer': chosen})
    expected.append({'type': 'item', 'item': item, 'answer': int(answers[item - 1])})
got = records[1:-1]
assert len(got) == len(expected), f'{len(got)} answer and item lines, {len(expected)} expected'
for line, want in zip(got, expected):
    seconds = line.pop('seconds', None)
    assert line == want, f'{line} where {want} was expected'
    assert (seconds is not None) == (want['type'] == 'item') and (seconds is None or seconds >= 0), line
finish = records[-1]
assert finish['type'] == 'finish' and finish['seconds'] > 0, finish
quadrants = 'Клановые элементы', 'Адхократические элементы', 'Иерархические элементы', 'Рыночные элементы'
assert [f"{finish['scores'][q]:.2f}" for q in quadrants] == scores, finish
PYTHON

# The report, with no display to be had.
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --report "$results" --out "$report" >"$WORK/report.out" 2>&1
code=$?
[ "$code" = 0 ] || { cat "$WORK/report.out"; fail "the report ended with $code"; }
[ "$(ls -A "$results")" = "$name" ] || fail "the report wrote into the results folder: $(ls -A "$results")"
pdfs=("$report"/feedback_*.pdf)
[ "$(ls -A "$report" | tr '\n' ' ')" = "codebook.csv ${pdfs[0]##*/} group.pdf results.csv results.xlsx " ] ||
    fail "the report is not the tables, the group report and one feedback report: $(ls -A "$report")"

/usr/bin/python3 - "$report/results.csv" "$name" "${answers[*]}" "${scores[*]}" <<'PYTHON' || fail "results.csv is not what was done"
import csv, sys
path, name, answers, scores = sys.argv[1], sys.argv[2], sys.argv[3].split(), sys.argv[4].split()
with open(path, encoding='utf-8-sig', newline='') as table:
    rows = list(csv.DictReader(table))
assert len(rows) == 1, f'{len(rows)} rows'
row = rows[0]
want = {'record': name, 'status': 'complete', 'code': 'A-17', 'name': 'Иванов И.И.'}
want.update(zip(['clan', 'adhocracy', 'hierarchy', 'market'], scores))
want.update((f'a{item}', answers[item - 1]) for item in range(1, 88))
wrong = {k: (row[k], v) for k, v in want.items() if row[k] != v}
assert not wrong, f'(found, expected): {wrong}'
assert row['started'] and row['finished'], row
assert all(float(row[f't{item}']) >= 0 for item in range(1, 88)), row
PYTHON

text=$(pdftotext "${pdfs[0]}" -) || fail "pdftotext cannot read ${pdfs[0]}"
shown=()
for score in "${scores[@]}"; do shown+=("$(awk -v s="$score" 'BEGIN { printf "%.1f", s }' | tr . ,)"); done
for part in A-17 'Иванов И.И.' 'Клановые элементы' 'Адхократические элементы' \
    'Иерархические элементы' 'Рыночные элементы' "${shown[@]}"; do
    grep -qF "$part" <<<"$text" || fail "the profile lacks '$part':"$'\n'"$text"
done
echo "PASS: whole test recorded in $name (mode 600, every step in order); report without a"\
     "display: the answers and scores ${scores[*]} in results.csv, the profile in ${pdfs[0]##*/}"
