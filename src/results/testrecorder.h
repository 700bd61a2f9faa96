#pragma once
// What the window tells whoever keeps the record of a test, as it happens. The window knows
// nothing of where the record goes; by default nothing keeps one.

#include "results.h"

#include <QString>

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
};
