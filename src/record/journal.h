#pragma once
// The journal of one test: JSON Lines in UTF-8, one object per line, each with its "type".
//   header  format, version, program, host, started, code, name, form
//   answer  item, answer               a point chosen (a change of mind is another line)
//   item    item, answer, seconds      the item left
//   resume  item, resumed, break       the test went on after a break at item (the first not
//                                      yet left); break: seconds since the line before, or null
//   finish  finished, seconds, scores  scores under the quadrant names, or null for a test
//                                      continued from a sealed journal; seconds from the start,
//                                      or from the last resumption
// Version 1 journals have no form (they are all "self") and no resume lines.
// A reader takes the lines as far as they are sound; a torn last line is what a crash leaves
// and is passed over without a word. A record is complete when items 1 to 87 were each left
// once with a point of the scale, and is then scored from those answers: the finish line's
// scores are only compared with them.

#include "record.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>

namespace Journal {

inline constexpr char FormatName[] = "qirnwosk-journal";
inline constexpr int FormatVersion = 2;

inline constexpr char FileSuffix[] = ".jsonl";

// Each line ends in a line feed.
QByteArray headerLine(const QString &code, const QString &name, const QString &host, const QString &started,
                      const QString &form = QStringLiteral("self"));
QByteArray resumeLine(int item, const QString &resumed, double breakSeconds);
QByteArray answerLine(int item, int answer);
QByteArray itemLine(int item, int answer, double seconds);
QByteArray finishLine(const QString &finished, double seconds, const QuadrantScoreSet &scores);
// The finish of a test continued from a sealed journal, whose earlier answers the program never
// read: "scores" is null, and the reader scores the answers.
QByteArray finishLineWithoutScores(const QString &finished, double seconds);

// Local time with its offset from UTC, to the millisecond: "2026-12-23T20:41:46.123+03:00".
QString localTimeStamp(const QDateTime &time);

struct ReadResult
{
    std::optional<Record> record; // none if the file is not a journal at all
    QStringList problems; // what was wrong, each with its line; empty for a sound journal
    qint64 lines = 0; // lines read, for telling two copies of one record apart
};

// Reads a journal from device; file is the name the record is known by.
ReadResult read(QIODevice &device, const QString &file);

} // namespace Journal
