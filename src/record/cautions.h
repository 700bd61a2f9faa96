#pragma once
// What in one test calls for care in reading its scores: items answered faster than their text
// can be read, the same point chosen on a long run of items, a test resumed after a break. The
// rules are stated on the pages that show the cautions, so they live here as numbers.

#include "record.h"

#include <QString>
#include <QStringList>

namespace Cautions {

// A fast reader takes in about 30 characters a second; an item left sooner was not read whole.
inline constexpr double CharactersPerSecond = 30.0;
// A quarter of the 87 items hurried makes the test doubtful.
inline constexpr int HurriedItemsForCaution = 22;
// The same point on this many items in a row, in the order they were shown.
inline constexpr int RunForCaution = 15;

struct Found
{
    int hurried = 0; // items left sooner than their text can be read
    int longestRun = 0; // the longest run of one point over items 1..87 in order
    int resumes = 0; // continuations after a break

    bool hurriedTest() const { return hurried >= HurriedItemsForCaution; }
    bool longRun() const { return longestRun >= RunForCaution; }
    bool resumed() const { return resumes > 0; }
    bool any() const { return hurriedTest() || longRun() || resumed(); }
};

Found find(const Record &record);

// The least seconds an item takes to read: its text, without its number, at the rate above.
double readingSeconds(int item);

// The cautions in a few words each, for a table cell: "быстро", "один ответ подряд", "перерыв".
QStringList shortTexts(const Found &found);

} // namespace Cautions
