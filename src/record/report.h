#pragma once
// The report an operator hands over: every journal in a folder read back into results.csv and
// one printable profile (PDF) per finished test, written into the output folder and nowhere
// else, each file replaced whole or not at all and readable by its owner only.

#include <QString>
#include <QStringList>

namespace Sealing {
class SecretKey;
}

struct ReportOutcome
{
    int complete = 0;
    int incomplete = 0;
    int skipped = 0; // entries that are no record
    int sealed = 0; // sealed journals not opened: no key, or sealed to another
    int profiles = 0; // profiles written
    QStringList written; // the files made, without their folder
    QStringList warnings; // a file skipped or read only in part, each naming the file
    QStringList errors; // each file that could not be written, with the reason; the report is then not whole
};

// key opens the sealed journals; without it they are counted and named, never read.
ReportOutcome makeReport(const QString &folder, const QString &outFolder, const Sealing::SecretKey *key = nullptr);
