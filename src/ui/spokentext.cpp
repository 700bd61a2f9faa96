#include "spokentext.h"

namespace {

// A line that ends in a hyphen right after a letter, followed by one that starts with a small
// letter, is one word broken by hand ("позволя-" / "ют").
bool brokenWord(const QString &line, const QString &next)
{
    return line.size() >= 2 && line.endsWith(QLatin1Char('-')) && line.at(line.size() - 2).isLetter()
           && !next.isEmpty() && next.at(0).isLower();
}

bool endsSentence(const QString &text)
{
    static const QString stops = QStringLiteral(".!?:;…");
    return !text.isEmpty() && stops.contains(text.back());
}

} // namespace

QString spokenText(const QStringList &lines)
{
    return readingText(lines).text;
}

ReadingText readingText(const QStringList &lines)
{
    ReadingText reading;
    int lineStart = 0; // where the line begins in the box's text
    bool joinWord = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QString next = i + 1 < lines.size() ? lines.at(i + 1).simplified() : QString();
        const QString simple = line.simplified();
        const bool broken = brokenWord(simple, next);
        int end = int(line.size());
        if (broken)
            end = int(line.lastIndexOf(QLatin1Char('-'))); // the hyphen is not read
        bool blank = !reading.text.isEmpty() && !joinWord; // between this line and the last
        bool inLine = false; // a character of this line has been read
        for (int at = 0; at < end; ++at) {
            if (line.at(at).isSpace()) {
                blank = blank || inLine;
                continue;
            }
            inLine = true;
            if (blank) {
                reading.text += QLatin1Char(' ');
                reading.positions << lineStart + at;
                blank = false;
            }
            reading.text += line.at(at);
            reading.positions << lineStart + at;
        }
        if (!simple.isEmpty())
            joinWord = broken;
        lineStart += int(line.size()) + 1;
    }
    reading.positions << qMax(0, lineStart - 1);
    return reading;
}

QString spokenScale(const QStringList &captions)
{
    QStringList points;
    for (int i = 0; i < captions.size(); ++i)
        points << QStringLiteral("%1 — %2").arg(i + 1).arg(captions.at(i).simplified());
    return QStringLiteral("Шкала ответов: ") + points.join(QStringLiteral("; ")) + QLatin1Char('.');
}

QString spokenChoice(int point, const QString &caption)
{
    return QStringLiteral("Выбрано %1 — %2.").arg(point).arg(caption.simplified());
}

QString spokenSentences(const QStringList &sentences)
{
    QStringList parts;
    for (const QString &sentence : sentences) {
        QString part = sentence.simplified();
        if (part.isEmpty())
            continue;
        if (!endsSentence(part))
            part += QLatin1Char('.');
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}
