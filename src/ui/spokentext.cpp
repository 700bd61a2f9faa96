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
    QString text;
    bool joinWord = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i).simplified();
        if (line.isEmpty())
            continue;
        const QString next = i + 1 < lines.size() ? lines.at(i + 1).simplified() : QString();
        const bool broken = brokenWord(line, next);
        if (broken)
            line.chop(1);
        if (!text.isEmpty() && !joinWord)
            text += QLatin1Char(' ');
        text += line;
        joinWord = broken;
    }
    return text;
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
