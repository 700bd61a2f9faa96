#pragma once
// Answers and times of one test, the clock the times are taken with, and the quadrant scores.

#include <QtGlobal>

#include <array>
#include <functional>

// One item's record: the chosen scale point and the seconds spent on the item.
struct ResultEntry
{
    quint8 answer = 0; // 0 not answered, 1..5 the chosen point, 255 no button found pressed
    double time = 0.0; // seconds from the item being shown to the Continue that left it
};

// The 87 records, indexed by item number 1..87.
class ResultTable
{
public:
    static constexpr int ItemCount = 87;
    static constexpr quint8 NoButtonPressed = 255;

    ResultEntry &operator[](int item) { return m_entries.at(item - 1); }
    const ResultEntry &operator[](int item) const { return m_entries.at(item - 1); }

    // A new test starts with every answer 0; the times of an earlier test are kept.
    void clearAnswers();

private:
    std::array<ResultEntry, ItemCount> m_entries{};
};

// A reading of the program's clock: milliseconds of a monotonic clock, so that an interval is
// right across midnight, a daylight-saving change or a wall-clock adjustment.
using ClockTime = qint64;

ClockTime Time();
double ElapsedSeconds(ClockTime start, ClockTime stop);

// Tests drive the clock; an empty function restores the real one.
void setClockSourceForTesting(std::function<ClockTime()> source);

// The four quadrant scores, in the order of Resource::QuadrantNames.
using QuadrantScoreSet = std::array<double, 4>;

// Quadrant (1..4) that the scoring key assigns to item 1..60; 0 for any other item, since the
// later items enter no score.
int QuadrantOfItem(int item);

QuadrantScoreSet CalcQuadrantScores(const ResultTable &results);
