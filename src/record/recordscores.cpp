/*
 * Decides which records count as finished and turns mean answers into quadrant scores, using one
 * shared table of items per quadrant.
 */
#include "recordscores.h"

#include <algorithm>

bool isFinished(const Record &record)
{
    return record.complete
        && std::all_of(record.answers.begin(), record.answers.end(),
                       [](int answer) { return answer >= 1 && answer <= 5; });
}

QuadrantScoreSet scoresFromMeans(const std::array<double, Record::ItemCount> &means)
{
    QuadrantScoreSet scores{};
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        double sum = 0;
        for (const int item : quadrantItems()[quadrant])
            sum += means[item - 1];
        // Fifteen items of at most 5 points make 75, so means of 3 throughout give 45 * 100 / 75 =
        // 60.
        scores[quadrant] = sum * 100 / 75;
    }
    return scores;
}

const std::array<std::vector<int>, 4> &quadrantItems()
{
    // Built once on first use, even with several threads calling; the reference stays valid
    // afterwards.
    static const std::array<std::vector<int>, 4> items = [] {
        std::array<std::vector<int>, 4> table;
        for (int item = 1; item <= 60; ++item)
            table[QuadrantOfItem(item) - 1].push_back(item);
        return table;
    }();
    return items;
}
