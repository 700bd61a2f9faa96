#!/bin/bash
# The Windows program's report under wine, from its zip: three self tests and a subordinate's
# into a folder with a Cyrillic name, every output made, results.xlsx read back with its types
# (the spreadsheet writer opens its files by the C runtime's narrow names), a feedback PDF with
# the Cyrillic text in it.
#   report.sh ZIP DESKPROBE.exe
set -u
source "$(dirname "$0")/winedesktop.sh"

zip=$1
probe_exe=$2
[ -f "$zip" ] || fail "$zip is missing: scripts/windows.sh makes it"
[ -f "$probe_exe" ] || fail "$probe_exe was not built"
for tool in unzip pdftotext xdotool; do
    command -v "$tool" >/dev/null || fail "$tool not found"
done
start_wine_desktop
unpack_program "$zip"

in=$WORK/in
out="$WORK/Отчёт за декабрь"
mkdir -p "$in"
/usr/bin/python3 - "$in" <<'PYTHON' || fail "cannot write the journals"
import json, os, sys
folder = sys.argv[1]
tests = [('0018', 'Участник Один', 'self', 3), ('А-2', 'Участник Два', 'self', 4),
         ('A-3', 'Участник Три', 'self', 2), ('0018', 'Участник Один', 'subordinate', 5)]
for n, (code, name, form, point) in enumerate(tests):
    lines = [{'type': 'header', 'format': 'qirnwosk-journal', 'version': 2, 'program': '2.01', 'host': 'ws-07',
              'started': '2026-12-23T10:15:00.250+03:00', 'code': code, 'name': name, 'form': form}]
    for item in range(1, 88):
        lines += [{'type': 'answer', 'item': item, 'answer': point},
                  {'type': 'item', 'item': item, 'answer': point, 'seconds': 10.5}]
    scores = {q: point * 20 for q in ('Клановые элементы', 'Адхократические элементы', 'Иерархические элементы',
                                      'Рыночные элементы')}
    lines.append({'type': 'finish', 'finished': '2026-12-23T10:30:13.500+03:00', 'seconds': 913.25, 'scores': scores})
    with open(os.path.join(folder, f'2026122310150{n}_{n}.jsonl'), 'w', encoding='utf-8') as journal:
        journal.write(''.join(json.dumps(line, ensure_ascii=False) + '\n' for line in lines))
PYTHON

wine "$program" --report "$(winpath "$in")" --out "$(winpath "$out")" >"$WORK/report.out" 2>&1 &
pid=$!
PIDS+=($pid)
# Where the operator's messages have no console they come in a message box: each is answered.
for _ in $(seq 60); do
    kill -0 "$pid" 2>/dev/null || break
    if probe window QIRN-WOSK 1000 >/dev/null 2>&1; then
        xdotool key Return
        sleep 0.3
    fi
done
kill -0 "$pid" 2>/dev/null && fail "the report did not end"
wait "$pid"
code=$?
[ "$code" = 0 ] || fail "the report ended with $code: $(cat "$WORK/report.out")"
made=$(cd "$out" && ls -A | tr '\n' ' ')
[ "$made" = "codebook.csv feedback_0018.pdf feedback_A-3.pdf feedback_А-2.pdf group.pdf results.csv results.xlsx " ] ||
    fail "the report made: $made"

/usr/bin/python3 - "$out/results.xlsx" <<'PYTHON' || fail "results.xlsx is not what was recorded"
import datetime, sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
assert book.sheetnames == ['Тесты', 'Ответы', 'Описание'], book.sheetnames
rows = list(book['Тесты'].iter_rows())
names = [c.value for c in rows[0]]
cells = [dict(zip(names, row)) for row in rows[1:]]
assert len(cells) == 4, len(cells)
first = cells[0]
assert first['code'].data_type == 's' and first['code'].value == '0018', first['code'].value
assert first['name'].value == 'Участник Один', first['name'].value
assert first['started'].value == datetime.datetime(2026, 12, 23, 10, 15, 0, 250000), first['started'].value
assert first['clan'].value == 60 and isinstance(first['a1'].value, int), (first['clan'].value, first['a1'].value)
assert cells[3]['form'].value == 'subordinate', cells[3]['form'].value
assert len(list(book['Ответы'].iter_rows())) == 1 + 4 * 87
PYTHON
pdftotext "$out/feedback_0018.pdf" - | grep -qF 'Участник Один' || fail "the feedback report lacks the name"
echo "PASS: the report under wine into \"${out##*/}\": every file, results.xlsx typed as on Linux"
