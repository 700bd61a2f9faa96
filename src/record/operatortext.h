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
