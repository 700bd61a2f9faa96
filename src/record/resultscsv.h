#pragma once
// The table of every record, as a spreadsheet or a statistics package reads it: RFC 4180,
// UTF-8 with a byte-order mark, one row per record, ASCII column names.

#include "record.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A text cell: quoted, quotes doubled; a text a spreadsheet would run as a formula (starting
// with =, +, -, @, a tab or a carriage return) gets a leading apostrophe; a control character
// other than a tab or a line break is shown by its picture (NUL as U+2400, ESC as U+241B).
QByteArray csvTextCell(const QString &text);

// record, status, form, code, name, started, finished, clan, adhocracy, hierarchy, market,
// a1..a87, t1..t87, manager, host, duration, resumes, hurried, longest_run, cautions (the
// codebook says what each holds); an empty cell where there is no value.
QByteArray resultsCsv(const QList<Record> &records);
