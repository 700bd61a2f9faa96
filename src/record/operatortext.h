#pragma once
// Texts for the operator (the command line, warnings, failures) come in English and Russian;
// the desktop's language picks one. The respondent's screens are Russian whatever it is.

#include <QLocale>
#include <QString>

inline bool operatorReadsRussian()
{
    return QLocale::system().language() == QLocale::Russian;
}

inline QString operatorText(const char *english, const char *russian)
{
    return QString::fromUtf8(operatorReadsRussian() ? russian : english);
}

// The text as a terminal shows it without obeying it: each control character written as \xHH
// (C1 ones as \uHHHH), so that a file name or a field of a journal can neither clear the screen
// nor set a title when a warning names it.
inline QString withControlsEscaped(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f)
            shown += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
        else if (u >= 0x80 && u < 0xa0)
            shown += QStringLiteral("\\u%1").arg(unsigned(u), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}
