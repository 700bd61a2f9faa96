#pragma once
// What the screen reader says for a screen: the texts the respondent sees, as one utterance each.

#include <QString>
#include <QList>
#include <QStringList>

// The lines of a box as running text: lines joined by spaces, a word broken by hand across two
// lines joined again, runs of blanks made one.
QString spokenText(const QStringList &lines);

// The same running text with, for each of its characters and for its end, the position in the
// box's own text (the lines joined by line feeds) where it comes from: what a screen reader
// reads, and where on screen that is.
struct ReadingText
{
    QString text;
    QList<int> positions; // text.size() + 1 entries, never decreasing
};
ReadingText readingText(const QStringList &lines);

// The five captions of the scale with their points: "Шкала ответов: 1 — …; 2 — …; … 5 — …."
QString spokenScale(const QStringList &captions);

// The point just chosen with the caption under it.
QString spokenChoice(int point, const QString &caption);

// Joins sentences into one utterance, each ending in a full stop unless it ends in a stop of
// its own; empty ones are left out.
QString spokenSentences(const QStringList &sentences);
