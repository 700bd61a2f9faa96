/*
 * Gathers the finished records of each code into a Manager and works out its means, scores, gaps
 * and priorities. managers() runs two passes: the first sorts pointers to the records into self
 * and rater tests, the second turns them into profiles and decides which may be shown. Gaps and
 * the others' priorities come last, because they depend on the shown flag of all raters together.
 */
#include "feedbackfigures.h"

#include "forms.h"
#include "recordscores.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace Feedback {

// An empty group comes back with zero tests, NaN item means and shown false, so tests or shown
// must be checked before the numbers are used.
Profile profileOf(const QList<const Record *> &tests)
{
    Profile profile;
    profile.tests = int(tests.size());
    if (tests.isEmpty())
        return profile;
    for (int item = 1; item <= Record::ItemCount; ++item) {
        double sum = 0;
        for (const Record *test : tests)
            sum += test->answer(item);
        profile.items[item - 1] = sum / tests.size();
    }
    profile.scores = scoresFromMeans(profile.items);
    return profile;
}

namespace {

// A relation hidden for too few raters could still be read as "all others" less the relations
// shown on their own. While the hidden raters are some but fewer than the anonymity threshold,
// the smallest relation shown (a superior before peers before subordinates) joins them.
void hideWhatWouldReveal(Manager &manager, const Rules &rules)
{
    if (!manager.others.shown)
        return;
    // Hiding a relation changes the sum, so it is counted anew. With minRaters 3 and 2
    // subordinates, 4 peers and 1 superior, the subordinates start hidden; 2 is below 3, so the
    // superior joins them, and 3 hidden raters end the loop.
    while (true) {
        int hiddenRaters = 0;
        for (const Profile &relation : manager.relations)
            hiddenRaters += relation.shown ? 0 : relation.tests;
        if (hiddenRaters == 0 || hiddenRaters >= rules.minRaters)
            return;
        int smallest = -1;
        for (const int relation : {Superior, Peer, Subordinate}) {
            const Profile &candidate = manager.relations[relation];
            if (candidate.shown && (smallest < 0 || candidate.tests < manager.relations[smallest].tests))
                smallest = relation;
        }
        if (smallest < 0)
            return;
        manager.relations[smallest].shown = false;
        manager.hidden[smallest] = Hidden::WouldReveal;
    }
}

void findGaps(Manager &manager)
{
    if (!manager.selfTest() || !manager.others.shown)
        return;
    QList<Gap> gaps;
    for (int item = 1; item <= 60; ++item) {
        const Gap gap{item, manager.self.item(item), manager.others.item(item)};
        // A mean can land a hair under a whole point through rounding; the tolerance keeps it in.
        // An item whose mean is NaN fails the comparison and drops out.
        if (std::abs(gap.difference()) >= GapForList - 1e-9)
            gaps << gap;
    }
    std::stable_sort(gaps.begin(), gaps.end(), [](const Gap &a, const Gap &b) {
        return std::abs(a.difference()) > std::abs(b.difference()) + 1e-9;
    });
    // Sorted first, so each list fills with its largest gaps. Self 3 and others 4.4 give +1.4,
    // which goes to othersSeeMore.
    for (const Gap &gap : std::as_const(gaps)) {
        QList<Gap> &list = gap.difference() > 0 ? manager.othersSeeMore : manager.selfSeesMore;
        if (list.size() < GapsListed)
            list << gap;
    }
}

// Ties count: scores of 30, 25, 30 and 12 give quadrants 0 and 2 for the highest. The tolerance
// lets scores that differ only by rounding tie.
QList<int> extremes(const QuadrantScoreSet &scores, bool highest)
{
    const double best = highest ? *std::max_element(scores.begin(), scores.end())
                                : *std::min_element(scores.begin(), scores.end());
    QList<int> quadrants;
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        if (std::abs(scores[quadrant] - best) < 1e-9)
            quadrants << quadrant;
    return quadrants;
}

} // namespace

int relationOfForm(const QString &form)
{
    // The subtraction below relies on rater forms being numbered one above their relations;
    // reordering either enum stops the build here.
    static_assert(int(Resource::Form::Subordinate) - 1 == Subordinate && int(Resource::Form::Peer) - 1 == Peer
                  && int(Resource::Form::Superior) - 1 == Superior);
    const std::optional<Resource::Form> known = Resource::formNamed(form);
    return known && *known != Resource::Form::Self ? int(*known) - 1 : -1;
}

Skill skill(int index)
{
    return {FirstEffectivenessItem + index, FirstImportanceItem + index};
}

QList<int> priorities(const Profile &profile)
{
    if (profile.tests == 0)
        return {};
    QList<int> skills;
    for (int index = 0; index < SkillCount; ++index) {
        const double importance = profile.item(skill(index).importanceItem);
        const double effectiveness = profile.item(skill(index).effectivenessItem);
        // Importance 4.5 with effectiveness 3.5 qualifies; 3.9 with 1.0 does not, however wide the
        // gap.
        if (importance >= PriorityImportance - 1e-9 && importance - effectiveness >= PriorityGap - 1e-9)
            skills << index;
    }
    const auto gapOf = [&](int index) {
        return profile.item(skill(index).importanceItem) - profile.item(skill(index).effectivenessItem);
    };
    // Equal gaps are settled by importance, then by the skills' own order.
    std::stable_sort(skills.begin(), skills.end(), [&](int a, int b) {
        if (std::abs(gapOf(a) - gapOf(b)) > 1e-9)
            return gapOf(a) > gapOf(b);
        return profile.item(skill(a).importanceItem) > profile.item(skill(b).importanceItem) + 1e-9;
    });
    return skills;
}

QList<int> strongest(const QuadrantScoreSet &scores) { return extremes(scores, true); }
QList<int> weakest(const QuadrantScoreSet &scores) { return extremes(scores, false); }

QList<Manager> managers(const QList<Record> &records, const Rules &rules)
{
    QList<Manager> result;
    // Maps a code to a position in result rather than to a pointer, since appending can move the
    // managers.
    QHash<QString, qsizetype> index;
    for (const Record &record : records) {
        if (!isFinished(record))
            continue;
        const int relation = relationOfForm(record.form);
        // -1 means either self or unknown; the form's text tells them apart, and unknown forms are
        // dropped before they can create a manager.
        if (relation < 0 && record.form != QLatin1String("self"))
            continue;
        auto found = index.constFind(record.code);
        if (found == index.constEnd()) {
            found = index.insert(record.code, result.size());
            result.append(Manager());
            result.back().code = record.code;
        }
        Manager &manager = result[*found];
        (relation < 0 ? manager.selfTests : manager.raterTests) << &record;
    }

    for (Manager &manager : result) {
        // The newest self test is the one used; a start time that cannot be read counts as oldest.
        std::stable_sort(manager.selfTests.begin(), manager.selfTests.end(), [](const Record *a, const Record *b) {
            // Tests with equal times keep the order read, so the later one is used.
            return a->startTime().toMSecsSinceEpoch() < b->startTime().toMSecsSinceEpoch();
        });
        std::array<QList<const Record *>, RelationCount> byRelation;
        for (const Record *test : std::as_const(manager.raterTests)) {
            byRelation[relationOfForm(test->form)] << test;
            manager.ratersWithCautions += Cautions::find(*test).any() ? 1 : 0;
        }
        if (const Record *self = manager.selfTest()) {
            manager.name = self->name;
            manager.self = profileOf({self});
            manager.selfCautions = Cautions::find(*self);
        } else {
            // A manager is created only together with its first record, so without a self test
            // there is at least one rater test here.
            manager.name = manager.raterTests.back()->name;
        }
        manager.others = profileOf(manager.raterTests);
        manager.others.shown = manager.others.tests >= rules.othersThreshold();
        for (int relation = 0; relation < RelationCount; ++relation) {
            Profile &profile = manager.relations[relation];
            profile = profileOf(byRelation[relation]);
            profile.shown = profile.tests >= rules.threshold(relation);
            manager.hidden[relation] = profile.shown || profile.tests == 0 ? Hidden::No : Hidden::TooFew;
        }
        hideWhatWouldReveal(manager, rules);
        findGaps(manager);
        if (manager.selfTest())
            manager.selfPriorities = priorities(manager.self);
        if (manager.others.shown)
            manager.othersPriorities = priorities(manager.others);
    }
    return result;
}

} // namespace Feedback
