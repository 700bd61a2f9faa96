#pragma once
// Forms the wording of the instrument avoids, as patterns a test can look for. The respondent
// may be a man or a woman, so a text in which the respondent speaks of themself marks no gender;
// one thing keeps one name throughout; е stands for ё everywhere, as in the skill name
// "Активизация наемных работников", which must stay as it is.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <iterator>

namespace Wording {

struct Rule
{
    const char *pattern;
    const char *instead;
    bool firstPersonOnly; // the form marks the speaker's gender only where "я" speaks
};

inline QStringList faultsBy(const QString &text, const Rule *begin, const Rule *end, bool firstPerson)
{
    const auto options = QRegularExpression::CaseInsensitiveOption
                         | QRegularExpression::UseUnicodePropertiesOption;
    QStringList found;
    for (const Rule *rule = begin; rule != end; ++rule) {
        if (rule->firstPersonOnly && !firstPerson)
            continue;
        const QRegularExpression pattern(QString::fromUtf8(rule->pattern), options);
        for (const QRegularExpressionMatch &match : pattern.globalMatch(text)) {
            found << QStringLiteral("\"%1\": write %2 instead")
                         .arg(match.captured(), QString::fromUtf8(rule->instead));
        }
    }
    return found;
}

// One line per avoided form found in text: the form, then what to write instead.
inline QStringList faults(const QString &text)
{
    static const Rule rules[] = {
        {R"(\bя\s+(?:не\s+)?\w+(?:л|ла|лся|лась)\b)", "a present tense", false},
        {R"(\b(?:сам|сама|первым|первой|готов|готова|должен|должна|уверен|уверена|рад|рада)\b)",
         "a form without gender", true},
        {R"(подчиненн|\bлюд(?:и|ей|ям|ьми|ях)\b|\bчлен\w*\s+команд|коллектив)", "сотрудники", false},
        {R"(управленц|менеджер)", "руководитель", false},
        {R"(заказчик|потребител)", "клиенты", false},
        {R"(соперник)", "конкуренты", false},
        {R"(\bнаш\w*\s+подразделени)", "мое подразделение", false},
        {R"(ё)", "е", false},
    };
    const bool firstPerson = text.contains(QRegularExpression(
        QStringLiteral(R"(\bя\b)"), QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption));
    return faultsBy(text, std::begin(rules), std::end(rules), firstPerson);
}

// The same for a rater's text about the rated manager, who may be a woman or a man: besides the
// forms above, no first person, no pronoun standing for the manager (a feminine one could as
// well stand for an idea or a task, so none at all), no past tense or gendered form after
// "руководитель", and no other word for the manager.
inline QStringList raterFaults(const QString &text)
{
    static const Rule rules[] = {
        {R"(\b(?:я|меня|мне|мной|мо(?:й|я|е|и|его|ей|ему|им|их|ем|ими|ю)|мы|нас|нам|нами|наш\w*)\b)",
         "the third person", false},
        {R"(\b(?:он|она|оно|его|ее|её|ему|ей|него|нее|неё|нему|ней|ним|нем|нею|ею)\b)", "a noun", false},
        {R"(\bруководитель\s+(?:не\s+)?(?:\w+\s+)?\w+(?:л|ла|лся|лась)\b)", "a present tense", false},
        {R"(\b(?:сам|сама|первым|первой|готов|готова|должен|должна|уверен|уверена|рад|рада)\b)",
         "a form without gender", false},
        {R"(руководительниц|начальни|\bшеф)", "руководитель", false},
    };
    return faults(text) + faultsBy(text, std::begin(rules), std::end(rules), false);
}

} // namespace Wording
