/*
 * Builds file names from operator-typed text: recordFileName passes the code and host through
 * safeNamePart, then joins what is left with '_' between the start time and the number.
 */
#include "recordname.h"

#include "journal.h"


QString safeNamePart(const QString &text, int maxLength)
{
    QString name;
    bool replaced = false; // the last character written stands for something dropped
    int length = 0;
    // NFC, so that a name typed on one system is the same name on another.
    const QString composed = text.left(4 * maxLength + 16).normalized(QString::NormalizationForm_C);
    for (const char32_t c : composed.toUcs4()) {
        if (length == maxLength)
            break;
        const bool kept = QChar::isLetterOrNumber(c) || c == U'-' || c == U'_';
        if (kept) {
            name += QString::fromUcs4(&c, 1);
            replaced = false;
            // Counts code points, not UTF-16 units, so a letter outside the basic plane counts as
            // one.
            ++length;
        } else if (!replaced && !name.isEmpty()) {
            name += QLatin1Char('_');
            replaced = true;
            ++length;
        }
    }
    // A placeholder at the end stands for nothing that follows: "Ab cd" cut at 3 is "Ab_" here and
    // "Ab" on return. An underscore that was typed stays.
    if (replaced)
        name.chop(1);
    return name;
}

QString recordFileName(const QDateTime &started, const QString &code, const QString &host, quint32 unique,
                       const QString &suffix)
{
    QString name = started.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const QString &part : {safeNamePart(code, 32), safeNamePart(host, 16)}) {
        if (!part.isEmpty())
            name += QLatin1Char('_') + part;
    }
    // Eight hex digits, zero-padded: 255 gives 000000ff.
    return name + QLatin1Char('_') + QStringLiteral("%1").arg(unique, 8, 16, QLatin1Char('0'))
           + (suffix.isEmpty() ? QLatin1String(Journal::FileSuffix) : suffix);
}
