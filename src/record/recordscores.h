#pragma once
// The scores of a test as the report uses them: from the answers the journal holds, and only for
// a test that reached its finish with a point from 1 to 5 on every item.

#include "record.h"

#include <array>
#include <vector>

bool isFinished(const Record &record);

// The four quadrant scores of the answers to items 1..60.
QuadrantScoreSet scoresFromAnswers(const Record &record);
// The same from mean answers per item (index item - 1), as for a group of raters.
QuadrantScoreSet scoresFromMeans(const std::array<double, Record::ItemCount> &means);

// The items of each quadrant (0..3), in item order.
const std::array<std::vector<int>, 4> &quadrantItems();
