#include "results.h"

namespace {

constexpr int ScoredItemCount = 60;
constexpr int ItemsPerQuadrant = 15;

// The scoring key: the items of each quadrant, in the order of the scores.
constexpr int KeyItems[4][ItemsPerQuadrant] = {
    {1, 5, 12, 13, 18, 20, 21, 22, 23, 24, 25, 47, 48, 49, 50},  // clan
    {2, 8, 9, 14, 26, 27, 28, 29, 44, 45, 46, 51, 52, 53, 59},   // adhocracy
    {4, 10, 11, 16, 17, 19, 34, 36, 37, 38, 39, 40, 56, 57, 58}, // hierarchy
    {3, 6, 7, 15, 30, 31, 32, 33, 35, 41, 42, 43, 54, 55, 60},   // market
};

// The same key turned round, item -> quadrant (index 0 unused); 0 marks an item claimed twice
// or not at all, which the check below refuses at compile time.
constexpr std::array<int, ScoredItemCount + 1> QuadrantByItem = [] {
    std::array<int, ScoredItemCount + 1> quadrantOf{};
    std::array<int, ScoredItemCount + 1> claims{};
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        for (int item : KeyItems[quadrant]) {
            quadrantOf[item] = quadrant + 1;
            ++claims[item];
        }
    }
    for (int item = 1; item <= ScoredItemCount; ++item) {
        if (claims[item] != 1)
            quadrantOf[item] = 0;
    }
    return quadrantOf;
}();

constexpr bool keyCoversEveryItemOnce()
{
    for (int item = 1; item <= ScoredItemCount; ++item) {
        if (QuadrantByItem[item] == 0)
            return false;
    }
    return true;
}
static_assert(keyCoversEveryItemOnce(), "every scored item belongs to exactly one quadrant");

} // namespace

int QuadrantOfItem(int item)
{
    if (item < 1 || item > ScoredItemCount)
        return 0;
    return QuadrantByItem[item];
}

QuadrantScoreSet CalcQuadrantScores(const ResultTable &results)
{
    std::array<unsigned, 4> sums{};
    for (int item = 1; item <= ScoredItemCount; ++item)
        sums[QuadrantOfItem(item) - 1] += results[item].answer;

    // A score is its sum as a percentage of the largest sum, 15 items at 5 points.
    QuadrantScoreSet scores{};
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        scores[quadrant] = static_cast<double>(sums[quadrant]) * 100 / 75;
    return scores;
}
