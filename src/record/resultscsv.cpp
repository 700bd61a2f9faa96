/*
 * Builds the whole table in memory as one byte array: a header line from the codebook's test
 * columns, then a line per record, with texts passed through csvTextCell and numbers written bare.
 * Values are appended in a fixed order that has to follow Codebook::testColumns(), since nothing
 * here ties a value to its column name.
 */
#include "resultscsv.h"

#include "cautions.h"
#include "codebook.h"

#include <cmath>

// For example =1+"a" becomes '=1+"a", then '=1+""a"", and leaves as "'=1+""a""" in UTF-8. An empty
// text gives no bytes at all, not a pair of quotes.
QByteArray csvTextCell(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (text.isEmpty())
        return {};
    QString cell = text;
    if (formulaStarts.contains(cell.front()))
        cell.prepend(QLatin1Char('\''));
    cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // A control character would reach whatever shows the cell raw: its picture stands in.
    for (QChar &c : cell) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n') || u == 0x7f)
            c = QChar(u == 0x7f ? char16_t(0x2421) : char16_t(0x2400 + u));
        else if (u >= 0x80 && u < 0xa0)
            c = QChar(QChar::ReplacementCharacter);
    }
    return '"' + cell.toUtf8() + '"';
}

QByteArray resultsCsv(const QList<Record> &records)
{
    QByteArray csv = "\xEF\xBB\xBF" + Codebook::columnNames(Codebook::testColumns()).join(QLatin1Char(',')).toLatin1()
                     + "\r\n";

    for (const Record &record : records) {
        csv += csvTextCell(record.file) + (record.complete ? ",complete," : ",incomplete,");
        csv += csvTextCell(record.form) + ',' + csvTextCell(record.code) + ',' + csvTextCell(record.name) + ','
               + csvTextCell(record.started) + ',' + csvTextCell(record.finished);
        // The comma is written even when the value is missing, so the cells after it stay under
        // their own column names.
        for (const double score : record.scores)
            csv += ',' + (record.complete ? QByteArray::number(score, 'f', 2) : QByteArray());
        for (const int answer : record.answers)
            csv += ',' + (answer == Record::NoAnswer ? QByteArray() : QByteArray::number(answer));
        for (const double seconds : record.seconds)
            csv += ',' + (std::isnan(seconds) ? QByteArray() : QByteArray::number(seconds, 'f', 3));
        const Cautions::Found cautions = Cautions::find(record);
        csv += ',' + csvTextCell(record.code) + ',' + csvTextCell(record.host) + ',';
        if (record.complete && std::isfinite(record.duration))
            csv += QByteArray::number(record.duration, 'f', 3);
        csv += ',' + QByteArray::number(cautions.resumes) + ',' + QByteArray::number(cautions.hurried) + ','
               + QByteArray::number(cautions.longestRun) + ','
               + csvTextCell(Cautions::shortTexts(cautions).join(QStringLiteral("; ")));
        csv += "\r\n";
    }
    return csv;
}
