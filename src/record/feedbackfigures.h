#pragma once
// The numbers of one manager's feedback: the self-view beside the view of the raters, by
// relation where enough raters keep each one anonymous, the skills and their priorities, and the
// items where self and others differ most. No page is drawn here.

#include "cautions.h"
#include "record.h"

#include <QList>
#include <QString>

#include <array>

namespace Feedback {

enum Relation { Subordinate, Peer, Superior, RelationCount };

// The relation a form stands for; -1 for the self form or an unknown one.
int relationOfForm(const QString &form);

inline constexpr int SkillCount = 12;
inline constexpr int FirstEffectivenessItem = 61;
inline constexpr int FirstImportanceItem = 76;
inline constexpr int CompetenceItem = 73;
inline constexpr int CareerItem = 74;
inline constexpr int RankItem = 75;

// A difference of a whole point on the five-point scale between self and others' mean; the
// largest few each way.
inline constexpr double GapForList = 1.0;
inline constexpr int GapsListed = 5;
// A skill to develop: at least "very important" (4) and rated a point or more less effective.
inline constexpr double PriorityImportance = 4.0;
inline constexpr double PriorityGap = 1.0;

// Who is shown on their own: subordinates and peers from minRaters raters each, a superior from
// one, all others together from three (and never from fewer than minRaters).
struct Rules
{
    int minRaters = 3;
    int threshold(int relation) const { return relation == Superior ? 1 : minRaters; }
    int othersThreshold() const { return std::max(3, minRaters); }
};

// The mean answers of a group of tests and the scores they give.
struct Profile
{
    int tests = 0;
    bool shown = false;
    std::array<double, Record::ItemCount> items; // mean answer per item (index item - 1)
    QuadrantScoreSet scores{};
    Profile() { items.fill(std::nan("")); }
    double item(int n) const { return items.at(n - 1); }
};
Profile profileOf(const QList<const Record *> &tests);

enum class Hidden {
    No,
    TooFew, // fewer raters than the relation's threshold
    // Enough raters, but shown on its own it would let a reader subtract a relation that is
    // hidden for too few raters out of "all others".
    WouldReveal,
};

struct Gap
{
    int item = 0;
    double self = 0;
    double others = 0;
    double difference() const { return others - self; }
};

struct Skill
{
    int effectivenessItem = 0; // 61..72
    int importanceItem = 0; // 76..87
};
Skill skill(int index); // 0..11

struct Manager
{
    QString code;
    QString name;
    QList<const Record *> selfTests; // finished self records, oldest first; the last is used
    QList<const Record *> raterTests; // finished rater records, in the order read
    Profile self; // of the newest self test
    Profile others; // every rater
    std::array<Profile, RelationCount> relations;
    std::array<Hidden, RelationCount> hidden{};
    QList<Gap> othersSeeMore; // others' mean above the self answer, largest first
    QList<Gap> selfSeesMore; // the self answer above others' mean, largest first
    QList<int> selfPriorities; // skills 0..11, most pressing first
    QList<int> othersPriorities;
    Cautions::Found selfCautions;
    int ratersWithCautions = 0; // rater tests with any caution, never said which

    const Record *selfTest() const { return selfTests.isEmpty() ? nullptr : selfTests.back(); }
    // The number of finished tests of a relation, shown or not.
    int raters(int relation) const { return relations.at(relation).tests; }
};

// One manager per code with a finished test of any form, in the order of the codes' first
// records. The records must outlive the result.
QList<Manager> managers(const QList<Record> &records, const Rules &rules = {});

// The quadrants (0..3) with the highest or the lowest score; more than one when tied.
QList<int> strongest(const QuadrantScoreSet &scores);
QList<int> weakest(const QuadrantScoreSet &scores);

// The skills to develop by the rule above, most pressing first.
QList<int> priorities(const Profile &profile);

} // namespace Feedback
