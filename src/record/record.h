#pragma once
// One test as read back from its journal: who, when, what was answered and how long each item
// took, and the scores if the test was finished.

#include "results.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cmath>

struct Record
{
    static constexpr int ItemCount = ResultTable::ItemCount;
    static constexpr int NoAnswer = -1;

    QString file; // the journal's file name, without its folder
    QString program; // version of the program that wrote it
    QString code;
    QString name;
    QString host;
    QString started; // local time as written, ISO 8601 with the offset from UTC
    QString finished; // empty unless complete
    // Who answered: "self" (the respondent about themselves) or a rater's relation to the rated
    // manager ("subordinate", "peer", "superior"); code and name are then the manager's.
    QString form = QStringLiteral("self");

    // Each continuation of the test after a break, in journal order.
    struct Resume
    {
        int item = 0; // the first item not yet left when the test went on
        QString resumed; // local time as written, ISO 8601 with the offset from UTC
        double breakSeconds = std::nan(""); // from the last line before the break, NaN if unknown
    };
    QList<Resume> resumes;

    // Per item 1..87 (index item - 1): the last answer recorded (0..255), NoAnswer if the item
    // was never answered; the seconds spent, NaN if the item was never left.
    std::array<int, ItemCount> answers;
    std::array<double, ItemCount> seconds;
    // How many times a point was chosen on the item: more than one is a change of mind.
    std::array<int, ItemCount> choices{};

    // Items 1 to 87 each left once with a point of the scale: scores are set, from the answers;
    // finished and duration too if the finish line was read.
    bool complete = false;
    QuadrantScoreSet scores{}; // in the order of Resource::QuadrantNames
    double duration = std::nan(""); // seconds from the test start to its finish, program's clock

    Record()
    {
        answers.fill(NoAnswer);
        seconds.fill(std::nan(""));
    }

    int answer(int item) const { return answers.at(item - 1); }
    double secondsOn(int item) const { return seconds.at(item - 1); }

    QDateTime startTime() const { return QDateTime::fromString(started, Qt::ISODateWithMs); }
    QDateTime finishTime() const { return QDateTime::fromString(finished, Qt::ISODateWithMs); }
};
