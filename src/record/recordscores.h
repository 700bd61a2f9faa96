#pragma once
// What the report scores: a test that reached its finish with a point from 1 to 5 on every item
// (its scores are those of its answers, as the journal's reader gives them), and the mean
// answers of a group of tests.

#include "record.h"

#include <array>
#include <vector>

bool isFinished(const Record &record);

// The four quadrant scores from mean answers per item (index item - 1), as for a group of raters.
QuadrantScoreSet scoresFromMeans(const std::array<double, Record::ItemCount> &means);

// The items of each quadrant (0..3), in item order.
const std::array<std::vector<int>, 4> &quadrantItems();
