#!/usr/bin/python3
"""Reads the fixture's results.xlsx back with openpyxl, and converted by LibreOffice Calc with a
Russian locale: numbers are numbers, code and name text, start and finish date-times, and Calc
sees the same values.

    readback_xlsx.py RESULTS.XLSX WORKDIR
"""
import csv
import datetime
import os
import shutil
import subprocess
import sys

import openpyxl

path, work = sys.argv[1], sys.argv[2]
book = openpyxl.load_workbook(path)
assert book.sheetnames == ['Тесты', 'Ответы', 'Описание'], book.sheetnames
tests = book['Тесты']
rows = list(tests.iter_rows())
header = [c.value for c in rows[0]]
columns = (['record', 'status', 'form', 'code', 'name', 'started', 'finished', 'clan', 'adhocracy', 'hierarchy',
            'market'] + [f'a{n}' for n in range(1, 88)] + [f't{n}' for n in range(1, 88)]
           + ['manager', 'host', 'duration', 'resumes', 'hurried', 'longest_run', 'cautions'])
assert header == columns, header
assert len(rows) == 22, len(rows)
by_code = {}
for row in rows[1:]:
    cells = dict(zip(columns, row))
    by_code.setdefault(cells['code'].value, []).append(cells)

row = by_code['0018'][0]
assert row['code'].data_type == 's' and row['code'].value == '0018', row['code'].value
assert isinstance(row['clan'].value, (int, float)) and row['clan'].value == 100, row['clan'].value
assert isinstance(row['a1'].value, int) and row['a1'].value == 5, row['a1'].value
assert row['t1'].value == 10 and row['duration'].value == 870, (row['t1'].value, row['duration'].value)
assert row['started'].is_date and row['started'].value == datetime.datetime(2026, 12, 2, 11, 0), row['started'].value
assert row['finished'].value == datetime.datetime(2026, 12, 2, 11, 14, 30), row['finished'].value
assert row['form'].value == 'self' and row['manager'].value == '0018', row['form'].value
formula = by_code['G-08'][0]['name']
assert formula.data_type == 's' and formula.value == '=СУММ(A1:A2)', (formula.data_type, formula.value)
hurried = by_code['G-01'][0]
assert hurried['hurried'].value == 87 and hurried['cautions'].value.startswith('слишком быстро'), hurried['cautions'].value
resumed = [r for r in by_code['M-01'] if r['form'].value == 'self'][0]
assert resumed['resumes'].value == 1 and 'перерыв' in resumed['cautions'].value, resumed['cautions'].value
stopped = by_code['G-13'][0]
assert stopped['status'].value == 'incomplete' and stopped['finished'].value is None and stopped['clan'].value is None
assert stopped['a40'].value == 2 and stopped['a41'].value is None and stopped['duration'].value is None
assert len(by_code['M-01']) == 7 and len(by_code['G-05']) == 2

answers = list(book['Ответы'].iter_rows(values_only=True))
assert answers[0] == ('record', 'code', 'form', 'item', 'answer', 'seconds', 'changes'), answers[0]
assert len(answers) == 1 + 21 * 87, len(answers)
item2 = [a for a in answers[1:] if a[1] == '0018' and a[3] == 2][0]
assert item2[4:] == (3, 10, 1), item2  # a 1 first, then the answer: one change of mind

codebook = list(book['Описание'].iter_rows(values_only=True))
assert len(codebook) == 1 + len(columns) + 7, len(codebook)
a1 = [c for c in codebook if c[1] == 'a1'][0]
assert a1[3].startswith('1. ') and a1[4].startswith('1 = ') and a1[5] == 'Клановые элементы', a1

# LibreOffice Calc with a Russian locale, in a profile of its own: the first sheet as the cells
# show, so that a number shows the locale's decimal comma and a date its format.
soffice = shutil.which('soffice') or shutil.which('libreoffice')
assert soffice, 'LibreOffice Calc is needed: install libreoffice-calc-nogui'
profile = os.path.join(work, 'profile')
os.makedirs(os.path.join(profile, 'user'), exist_ok=True)
with open(os.path.join(profile, 'user', 'registrymodifications.xcu'), 'w', encoding='utf-8') as settings:
    settings.write('<?xml version="1.0" encoding="UTF-8"?>\n<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                   'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">\n'
                   + ''.join(f'<item oor:path="/org.openoffice.Setup/L10N"><prop oor:name="{name}" oor:op="fuse">'
                             f'<value>ru-RU</value></prop></item>\n' for name in ('ooSetupSystemLocale', 'ooLocale'))
                   + '</oor:items>\n')
out = os.path.join(work, 'calc')
env = dict(os.environ, HOME=work)
subprocess.run([soffice, '--headless', '--norestore', f'-env:UserInstallation=file://{profile}', '--convert-to',
                'csv:Text - txt - csv (StarCalc):44,34,76,1,,1049,true,true,true,false,false,1', '--outdir', out, path],
               env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
converted = [f for f in os.listdir(out) if f.endswith('.csv')]
assert len(converted) == 1, converted
with open(os.path.join(out, converted[0]), encoding='utf-8', newline='') as table:
    shown = list(csv.reader(table))
assert shown[0] == columns and len(shown) == len(rows), (shown[0][:5], len(shown))


def as_shown(cell):
    """The text Calc should show for an openpyxl cell, with a Russian decimal comma."""
    value = cell.value
    if value is None:
        return ''
    if isinstance(value, datetime.datetime):
        return value.strftime('%Y-%m-%d %H:%M:%S')
    if isinstance(value, (int, float)) and cell.number_format != 'General':
        places = len(cell.number_format.split('.')[1]) if '.' in cell.number_format else 0
        return f'{value:.{places}f}'.replace('.', ',')
    return str(value)


for read, calc in zip(rows[1:], shown[1:]):
    want = [as_shown(c) for c in read]
    wrong = [(columns[i], calc[i], want[i]) for i in range(len(columns)) if calc[i] != want[i]]
    assert not wrong, f'{read[0].value}: (Calc, openpyxl) {wrong[:5]}'
print('results.xlsx: 21 tests, typed cells; Calc in ru-RU shows the same values')
