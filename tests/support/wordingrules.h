#pragma once
// Forms the wording of the instrument avoids, as patterns a test can look for. The respondent
// may be a man or a woman, so a text in which the respondent speaks of themself marks no gender;
// one thing keeps one name throughout; е stands for ё everywhere, as in the skill name
// "Активизация наемных работников", which must stay as it is.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace Wording {

// One line per avoided form found in text: the form, then what to write instead.
inline QStringList faults(const QString &text)
{
    struct Rule
    {
        const char *pattern;
        const char *instead;
        bool firstPersonOnly; // the form marks the speaker's gender only where "я" speaks
    };
    static const Rule rules[] = {
        {R"(\bя\s+(?:не\s+)?\w+(?:л|ла|лся|лась)\b)", "a present tense", false},
        {R"(\b(?:сам|сама|первым|первой|готов|готова|должен|должна|уверен|уверена|рад|рада)\b)",
         "a form without gender", true},
        {R"(подчиненн|\bлюд(?:и|ей|ям|ьми|ях)\b|\bчлен\w*\s+команд)", "сотрудники", false},
        {R"(заказчик|потребител)", "клиенты", false},
        {R"(соперник)", "конкуренты", false},
        {R"(\bнаш\w*\s+подразделени)", "мое подразделение", false},
        {R"(ё)", "е", false},
    };
    const auto options = QRegularExpression::CaseInsensitiveOption
                         | QRegularExpression::UseUnicodePropertiesOption;
    const bool firstPerson = text.contains(QRegularExpression(QStringLiteral(R"(\bя\b)"), options));

    QStringList found;
    for (const Rule &rule : rules) {
        if (rule.firstPersonOnly && !firstPerson)
            continue;
        const QRegularExpression pattern(QString::fromUtf8(rule.pattern), options);
        for (const QRegularExpressionMatch &match : pattern.globalMatch(text)) {
            found << QStringLiteral("\"%1\": write %2 instead")
                         .arg(match.captured(), QString::fromUtf8(rule.instead));
        }
    }
    return found;
}

} // namespace Wording
