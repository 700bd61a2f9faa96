#pragma once
// What the record's tests share: the scores of the answers their journals hold, a journal read
// from bytes, and a file read whole.

#include "journal.h"
#include "results.h"

#include <QBuffer>
#include <QFile>

// The scores of answers (item % 5) + 1, or of one answer to every item.
inline QuadrantScoreSet scoresOf(int every = 0)
{
    ResultTable table;
    for (int item = 1; item <= 87; ++item)
        table[item].answer = quint8(every ? every : item % 5 + 1);
    return CalcQuadrantScores(table);
}

inline Journal::ReadResult readBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return Journal::read(buffer, QStringLiteral("x.jsonl"));
}

// Empty if the file cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
