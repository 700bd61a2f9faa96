#pragma once
// The numbers of the group report: the respondents' mean profile and its spread, how the scores
// fall, the group's skill priorities, and, for a large enough group, how consistently the items
// of each quadrant measure one thing (Cronbach's alpha, item-total correlations).

#include "cautions.h"
#include "feedbackfigures.h"
#include "record.h"

#include <QList>

#include <array>
#include <vector>

namespace Group {

// Below this many respondents alpha and the correlations are too unstable to print.
inline constexpr int RespondentsForConsistency = 10;
// Scores fall into eight bands: 20 to 30, 30 to 40, ... 90 to 100 (the last one closed).
inline constexpr int Bands = 8;
int bandOf(double score);

struct Spread
{
    double mean = std::nan("");
    double deviation = std::nan(""); // sample standard deviation (n - 1)
    double lowest = std::nan("");
    double highest = std::nan("");
    std::array<int, Bands> bands{};
};

struct ItemTotal
{
    int item = 0;
    double correlation = std::nan(""); // with the sum of the quadrant's other items; NaN if constant
};

struct Consistency
{
    double alpha = std::nan(""); // NaN when the quadrant's total does not vary
    std::vector<ItemTotal> items;
};

struct Respondent
{
    const Record *test = nullptr;
    QuadrantScoreSet scores{};
    Cautions::Found cautions;
};

struct Figures
{
    // The newest finished self test of each code, in the order of their start times.
    QList<Respondent> respondents;
    int earlierTests = 0; // older finished self tests of the same codes, left out
    std::array<Spread, 4> quadrants;
    Feedback::Profile means; // mean answer per item over the respondents
    QList<int> priorities; // skills 0..11 by the feedback rule applied to the means
    bool consistencyShown = false;
    std::array<Consistency, 4> consistency;
};

Figures figures(const QList<Record> &records);

// Alpha of the items in the columns of rows (one row per respondent): k/(k-1) (1 - sum of the
// item variances / variance of the total).
double cronbachAlpha(const std::vector<std::vector<int>> &rows);
// Each column's Pearson correlation with the sum of the other columns.
std::vector<double> correctedItemTotal(const std::vector<std::vector<int>> &rows);

} // namespace Group
