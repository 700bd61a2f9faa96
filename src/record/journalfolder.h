#pragma once
// Which files of a folder are journals, and their records read back. A file is a journal by its
// name and its first line (read within a bound, so a large file that is none costs nothing);
// every line is bounded, and so is what one record may hold. A copy that an interrupted write of
// an earlier version left beside a journal (".NAME.jsonl.PID-N.tmp") is read too, and the
// fuller of the two stands for the record; every other hidden or odd entry is named as skipped.

#include "journal.h"
#include "record.h"
#include "sealing.h"

#include <QList>
#include <QString>
#include <QStringList>


struct JournalFolder
{
    QList<Record> records; // in the order of the journals' names; each known by its journal's name
    int complete = 0;
    int incomplete = 0;
    int skipped = 0; // entries that are no record
    int sealed = 0; // sealed journals not opened: no key, or sealed to another
    QStringList warnings; // a file skipped or read only in part, each naming the file
};

// One journal, clear or sealed (opened with key, if it is the one); kind tells which.
Journal::ReadResult readJournalFile(const QString &path, const Sealing::SecretKey *key,
                                    Sealing::Opened::Kind *kind = nullptr);

// key opens the sealed journals (".sealed"); without it they are counted and named, never read.
JournalFolder readJournalFolder(const QString &folder, const Sealing::SecretKey *key = nullptr);
