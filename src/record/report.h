#pragma once
// The report an operator hands over, made of every journal in a folder: the tables for
// spreadsheets and statistics packages (results.xlsx, results.csv with codebook.csv), a feedback
// report (PDF) per rated manager and a group report (group.pdf), written into the output folder
// and nowhere else, each file replaced whole or not at all and readable by its owner only.

#include <QDate>
#include <QString>
#include <QStringList>

struct ReportOptions
{
    int minRaters = 3; // subordinates and peers shown on their own from this many raters
    QDate from; // tests started on or after this local date; none if invalid
    QDate to; // tests started on or before this local date; none if invalid
};

namespace Sealing {
class SecretKey;
}

struct ReportOutcome
{
    int complete = 0;
    int incomplete = 0;
    int skipped = 0; // entries that are no record
    int sealed = 0; // sealed journals not opened: no key, or sealed to another
    int outsideDates = 0; // records left out by --from and --to
    int profiles = 0; // feedback reports written
    QStringList written; // the files made, without their folder
    QStringList warnings; // a file skipped or read only in part, each naming the file
    QStringList errors; // each file that could not be written, with the reason; the report is then not whole
};

// key opens the sealed journals; without it they are counted and named, never read.
ReportOutcome makeReport(const QString &folder, const QString &outFolder, const Sealing::SecretKey *key = nullptr,
                         const ReportOptions &options = {});
