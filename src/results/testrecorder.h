#pragma once
// What the window tells whoever keeps the record of a test, as it happens. The window knows
// nothing of where the record goes; by default nothing keeps one.

#include "results.h"

#include <QString>

#include <array>
#include <optional>

// A test cut short that its respondent may go on with.
struct UnfinishedTest
{
    int itemsLeft = 0; // items 1..itemsLeft were left; the test goes on at itemsLeft + 1
    // What those items were left with, where the record can tell (a sealed one cannot).
    bool answersKnown = false;
    std::array<quint8, 87> answers{};
    std::array<double, 87> seconds{};
};

class TestRecorder
{
public:
    virtual ~TestRecorder() = default;

    // The respondent's test is to start: their code and name as typed. Empty if it may; else why
    // not, for the operator, who is still at the entry screen.
    virtual QString testStarted(const QString &code, const QString &name) = 0;
    // A point was chosen for the item on screen (a change of mind comes as another call).
    virtual void answerChosen(int item, quint8 answer) = 0;
    // The item was left with this answer after this many seconds.
    virtual void itemLeft(int item, quint8 answer, double seconds) = 0;
    // The last item was left; the scores are in the order of the quadrant names.
    virtual void testFinished(const QuadrantScoreSet &scores) = 0;

    // An unfinished test of this code and name that may be continued; none by default.
    virtual std::optional<UnfinishedTest> unfinishedTest(const QString &code, const QString &name)
    {
        Q_UNUSED(code);
        Q_UNUSED(name);
        return std::nullopt;
    }
    // The respondent goes on with test, found by unfinishedTest: its record goes on. False if it
    // can no longer (finished or gone meanwhile): the window then starts a new test.
    virtual bool testResumed(const QString &code, const QString &name, const UnfinishedTest &test)
    {
        Q_UNUSED(code);
        Q_UNUSED(name);
        Q_UNUSED(test);
        return false;
    }
};
