#pragma once
// Texts the printed reports share: what each quadrant stands for, how the scores are made, the
// names of the skills and of the raters' relations.

#include <QString>

namespace ReportTexts {

// What quadrant 0..3 stands for and what a high and a low score mean.
QString quadrantMeaning(int quadrant);
// The formula, the range and the items of each quadrant, one paragraph each.
QStringList scoringKey();
// The skill of items 61 + index and 76 + index, by its name in the effectiveness part.
QString skillName(int index);
// "Подчинённые", "Коллеги", "Руководители" for Feedback::Relation.
QString relationName(int relation);
// "3 анкеты", "1 анкета", "5 анкет".
QString formsCount(int count);
// The caution rules in plain words.
QString cautionRules();

} // namespace ReportTexts
