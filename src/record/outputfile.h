#pragma once
// The files the report writes hold the same personal data as the journals: each is written
// whole or not at all, readable by its owner only, in a folder the report makes owner-only.

#include <QByteArray>
#include <QString>

// Writes data as folder/name: every byte checked, synced to the disk, then put in place of the
// old file in one step (a link under the name is replaced, never followed). False and the reason
// if it cannot; the old file then stays as it was.
bool writeOutputFile(const QString &folder, const QString &name, const QByteArray &data, QString *error);

// Makes folder and the parents it lacks, each readable by its owner only. False and the reason
// if it cannot.
bool makeOwnerOnlyFolder(const QString &folder, QString *error);
