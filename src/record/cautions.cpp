/*
 * Measures haste, repeated answers and breaks in one record, then puts them into words. find()
 * walks the items once, holding each time against readingSeconds(), and fills a Found.
 * shortTexts() leaves the limits to that Found's own tests.
 */
#include "cautions.h"

#include "resource.h"

#include <QRegularExpression>

#include <array>
#include <cmath>

namespace Cautions {

double readingSeconds(int item)
{
    // Built on the first call and kept; slot n - 1 holds item n. A text of 90 characters after its
    // number is cut gives 3 seconds.
    static const std::array<double, Record::ItemCount> seconds = [] {
        std::array<double, Record::ItemCount> table{};
        const QRegularExpression number(QStringLiteral("^\\d+\\.\\s*"));
        for (int n = 1; n <= Record::ItemCount; ++n)
            table[n - 1] = Resource::ItemTexts[n].remove(number).size() / CharactersPerSecond;
        return table;
    }();
    return seconds.at(item - 1);
}

Found find(const Record &record)
{
    Found found;
    int run = 0, previous = Record::NoAnswer;
    for (int item = 1; item <= Record::ItemCount; ++item) {
        const double seconds = record.secondsOn(item);
        if (std::isfinite(seconds) && seconds < readingSeconds(item))
            ++found.hurried;
        const int answer = record.answer(item);
        // An unanswered item breaks a run: answers 3, 3, none, 3 give a longest run of 2.
        run = answer != Record::NoAnswer && answer == previous ? run + 1 : 1;
        if (answer != Record::NoAnswer)
            found.longestRun = std::max(found.longestRun, run);
        previous = answer;
    }
    found.resumes = int(record.resumes.size());
    return found;
}

QStringList shortTexts(const Found &found)
{
    QStringList texts;
    if (found.hurriedTest())
        texts << QStringLiteral("слишком быстро");
    if (found.longRun())
        texts << QStringLiteral("один ответ подряд");
    if (found.resumed())
        texts << QStringLiteral("перерыв");
    return texts;
}

} // namespace Cautions
