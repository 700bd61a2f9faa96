#pragma once
// The report an operator hands over: every journal in a folder read back into results.csv and
// one printable profile (PDF) per finished test, written into the output folder and nowhere
// else, each file replaced whole or not at all.

#include <QString>
#include <QStringList>

struct ReportOutcome
{
    int complete = 0;
    int incomplete = 0;
    int skipped = 0; // files that are no record
    QStringList written; // the files made, without their folder
    QStringList warnings; // a file skipped or read only in part, each naming the file
    QStringList errors; // what could not be written; the report is then not whole
};

ReportOutcome makeReport(const QString &folder, const QString &outFolder);
