#pragma once
// Names of the files the record and the report write: made of what the operator typed, yet
// safe on every file system a shared folder may live on.

#include <QDateTime>
#include <QString>

// The text fit to stand in a file name: letters and digits of any script, '-' and '_' kept,
// every run of anything else one '_', at most maxLength characters; never a separator, "..",
// a control or formatting character, nor a leading or trailing dot or blank.
QString safeNamePart(const QString &text, int maxLength);

// "20261223-204146_A-17_ws-07_3f9a2c01.jsonl": the local start time first (so a listing is in
// the order of the tests and no name is a reserved device name on Windows), the code, the
// workstation, and unique, which keeps workstations sharing a folder apart. A sealed journal's
// name has no code (an empty code is left out) and its own suffix.
QString recordFileName(const QDateTime &started, const QString &code, const QString &host, quint32 unique,
                       const QString &suffix = QString());
