#pragma once
// What every column of the results means: for the table of tests (results.csv and the first
// sheet of results.xlsx) and for the table of answers by item (the second sheet). The codebook
// is written beside the data as codebook.csv and as the third sheet.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Codebook {

struct Entry
{
    QString column; // the column's name in the data, ASCII
    QString meaning;
    QString item; // the item's text, for the columns of one item
    QString labels; // "1 = ...; 2 = ..." for the columns of answers
    QString quadrant; // the quadrant the item's answer enters
    QString scoring; // how the value is made
};

QList<Entry> testColumns();
QList<Entry> answerColumns();
// The entries' column names, in order: the data's header row.
QStringList columnNames(const QList<Entry> &entries);

// The codebook's own column titles.
QStringList header();

// Both tables' entries under a line naming the table they belong to; UTF-8 with the
// byte-order mark, RFC 4180.
QByteArray csv();

} // namespace Codebook
