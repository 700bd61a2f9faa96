#!/usr/bin/env bash
# The workstation's settings (Qt's system scope, moved here by XDG_CONFIG_DIRS) keep the record
# of a start with no option, the way the desktop's menu starts the program: first in the clear,
# then sealed to a recipient key. The sealed journal holds neither the code nor the name nor an
# answer in the clear, and the report opens it with the secret key into the same row as the
# clear one. A setting that names a missing folder is refused, and without a terminal the
# refusal is shown in a message box.
source "$(dirname "$0")/desktop.sh"
program=$1
export XDG_CONFIG_DIRS=$WORK/xdg
settings=$XDG_CONFIG_DIRS/QIRN-WOSK/qirnwosk.conf
mkdir -p "${settings%/*}" "$WORK/clear" "$WORK/sealed" "$WORK/keys"

"$program" --new-key "$WORK/keys/psychologist" >"$WORK/newkey.out" 2>&1 || fail "--new-key: $(cat "$WORK/newkey.out")"
[ "$(stat -c %a "$WORK/keys/psychologist")" = 600 ] || fail "the secret key is not owner-only"

start_desktop

# The whole test by keyboard from a start with no option and no terminal; prints the answers.
whole_test() {
    "$program" </dev/null >"$WORK/out" 2>&1 &
    local pid=$! win item
    PIDS+=($pid)
    win=$(wait_for_window 'QIRN') || fail "no window: $(cat "$WORK/out")"
    begin_test "$win"
    for item in $(seq 87); do
        [ "$item" = 87 ] && xdotool mousemove 700 700
        xdotool key $(( (item * 7 + item / 9) % 5 + 1 )) Return
    done
    expect_finished
    xdotool key alt+F4
    wait_exit $pid
    [ "$CODE" = 0 ] || fail "exit code $CODE: $(cat "$WORK/out")"
}

# 1. A missing folder in the settings: refused with its message in a box, exit code 2.
printf '[General]\nresults=%s\n' "$WORK/missing" >"$settings"
"$program" </dev/null >"$WORK/out" 2>&1 &
pid=$!
PIDS+=($pid)
box=$(wait_for_window '^QIRN-WOSK$') || fail "no message box for a refused setting: $(cat "$WORK/out")"
grep -qF "$WORK/missing" "$WORK/out" && grep -qF 'results' "$WORK/out" || fail "the refusal names not the setting: $(cat "$WORK/out")"
xdotool windowactivate --sync "$box" key Return
wait_exit $pid
[ "$CODE" = 2 ] || fail "exit code $CODE for a refused setting"
[ -z "$(find "$WORK/clear" "$WORK/sealed" -mindepth 1)" ] || fail "a refused start wrote a file"

# 2. The settings' folder, in the clear.
printf '[General]\nresults=%s\n' "$WORK/clear" >"$settings"
whole_test
clear_journals=("$WORK"/clear/*.jsonl)
[ -f "${clear_journals[0]}" ] || fail "no record kept from the settings: $(ls -A "$WORK/clear")"

# 3. Sealed to the recipient the settings name.
printf '[General]\nresults=%s\nrecipient=%s\n' "$WORK/sealed" "$WORK/keys/psychologist.pub" >"$settings"
whole_test
sealed=("$WORK"/sealed/*)
[ ${#sealed[@]} = 1 ] && [[ ${sealed[0]} == *.sealed ]] || fail "not one sealed journal: $(ls -A "$WORK/sealed")"
[[ ${sealed[0]##*/} != *A-17* ]] || fail "the sealed journal's name carries the code: ${sealed[0]##*/}"
[ "$(stat -c %a "${sealed[0]}")" = 640 ] || fail "the sealed journal has mode $(stat -c %a "${sealed[0]}"), not 640"
/usr/bin/python3 - "${sealed[0]}" <<'PYTHON' || fail "the sealed journal shows something in the clear"
import sys
data = open(sys.argv[1], 'rb').read()
for clear in ['A-17', 'Иванов', 'И.И.', '"answer"', '"item"', 'qirnwosk-journal"', '\\u04']:
    assert clear.encode() not in data, clear
lines = data.split(b'\n')
assert lines[-1] == b'' and lines[0].startswith(b'{"type":"sealed"'), lines[0]
assert len(lines) == 2 + 1 + 87 * 2 + 1, len(lines)  # the clear line, header, answers and items, finish
PYTHON

# 4. The report: nothing opened without the key (and said so), the same values with it.
"$program" --report "$WORK/sealed" --out "$WORK/nokey" >"$WORK/report.out" 2>&1
code=$?
[ "$code" = 4 ] || fail "a report that opened nothing ended with $code: $(cat "$WORK/report.out")"
grep -qF "${sealed[0]##*/}" "$WORK/report.out" || fail "the sealed journal is not named: $(cat "$WORK/report.out")"
cp "${clear_journals[0]}" "$WORK/sealed/"
"$program" --report "$WORK/sealed" --out "$WORK/report" --key "$WORK/keys/psychologist" >"$WORK/report.out" 2>&1 ||
    fail "the report with the key: $(cat "$WORK/report.out")"
/usr/bin/python3 - "$WORK/report/results.csv" <<'PYTHON' || fail "the sealed record is not the clear one"
import csv, sys
with open(sys.argv[1], encoding='utf-8-sig', newline='') as table:
    rows = list(csv.DictReader(table))
assert len(rows) == 2, f'{len(rows)} rows'
sealed, clear = sorted(rows, key=lambda row: row['record'].endswith('.jsonl'))
assert sealed['record'].endswith('.sealed'), sealed['record']
# the times differ between the two tests, and so do what is made of them
same = [k for k in rows[0] if k not in ('record', 'started', 'finished', 'duration', 'hurried', 'cautions')
        and not k.startswith('t')]
wrong = {k: (sealed[k], clear[k]) for k in same if sealed[k] != clear[k]}
assert not wrong, wrong
assert sealed['code'] == 'A-17' and sealed['status'] == 'complete', sealed
assert all(sealed[f't{i}'] for i in range(1, 88)), sealed
PYTHON
echo "PASS: a start with no option recorded through the settings, clear and sealed; the sealed"\
     "journal shows nothing in the clear and reads back as the clear one with the key; a missing"\
     "folder in the settings refused in a message box (exit 2)"
