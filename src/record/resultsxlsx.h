#pragma once
// The results as a spreadsheet that opens the same in any locale: numbers as numbers, code and
// name as text (never a formula), start and finish as date-time cells in the workstation's local
// time. Sheets: the tests, one row each, in the columns of results.csv; the answers, one row per
// test and item, for R or jamovi; the codebook.

#include "record.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The workbook's bytes, made in a private folder created inside workFolder and removed again.
// Nothing, with the reason in *error, if it could not be made.
std::optional<QByteArray> resultsXlsx(const QList<Record> &records, const QString &workFolder, QString *error);
