#pragma once
// The report's fixture folder: manager M-01 with a self test, 3 subordinates, 2 peers and 1
// superior; twelve other respondents (one of them, G-05, tested twice; one code "0018"); one
// test stopped at item 40. Every answer follows from a small table, so the figures the tests
// expect are worked out by hand from it (see tst_feedbackfigures).

#include "journal.h"
#include "results.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace Fixture {

struct Test
{
    QString file;
    QString code;
    QString name;
    QString form = QStringLiteral("self");
    QString started; // local time with its offset
    std::function<int(int item)> answer;
    double seconds = 10.0; // on every item
    int lastItem = 87; // the last item left; 87 and finished, or stopped there
    int resumedAt = 0; // a resume line before this item, 0 for none
};

// The point a test gives on item 1..60 from one point per quadrant: clan, adhocracy, hierarchy,
// market; item 1 may differ.
inline std::function<int(int)> byQuadrant(std::array<int, 4> points, int firstItem, std::array<int, 3> later)
{
    return [=](int item) {
        if (item == 1 && firstItem)
            return firstItem;
        if (item <= 60)
            return points[QuadrantOfItem(item) - 1];
        if (item == 73)
            return later[0];
        if (item == 74)
            return later[1];
        if (item == 75)
            return later[2];
        return 0; // the skills, set by the caller
    };
}

inline QByteArray journal(const Test &test)
{
    QByteArray lines = Journal::headerLine(test.code, test.name, QStringLiteral("ws-07"), test.started, test.form);
    for (int item = 1; item <= test.lastItem; ++item) {
        if (item == test.resumedAt)
            lines += Journal::resumeLine(item, test.started, 600);
        const int answer = test.answer(item);
        // Item 2 of every test: first a 1, then the answer (a change of mind).
        if (item == 2)
            lines += Journal::answerLine(item, 1);
        lines += Journal::answerLine(item, answer);
        lines += Journal::itemLine(item, answer, test.seconds);
    }
    // The finish carries the answers' own scores, as the program writes them.
    if (test.lastItem == 87) {
        ResultTable table;
        for (int item = 1; item <= 87; ++item)
            table[item].answer = quint8(test.answer(item));
        lines += Journal::finishLine(
            Journal::localTimeStamp(QDateTime::fromString(test.started, Qt::ISODateWithMs).addSecs(870)), 870,
            CalcQuadrantScores(table));
    }
    return lines;
}

inline QList<Test> tests()
{
    QList<Test> list;
    const auto manager = [&](const QString &form, int n, std::array<int, 4> points, int competence,
                             std::array<int, 2> career) {
        Test test;
        test.file = QStringLiteral("20261201-1%1_M-01_%2.jsonl").arg(n).arg(form);
        test.code = QStringLiteral("M-01");
        test.name = QStringLiteral("Соколова Анна Викторовна");
        test.form = form;
        test.started = QStringLiteral("2026-12-01T1%1:00:00.000+03:00").arg(n);
        const auto base = byQuadrant(points, 5, {competence, career[0], career[1]});
        if (form == QLatin1String("self")) {
            test.resumedAt = 30;
            test.answer = [base](int item) {
                if (item == 1)
                    return 1;
                if (item == 61)
                    return 2;
                if (item == 76)
                    return 5;
                return item > 60 && (item < 73 || item > 75) ? 4 : base(item);
            };
        } else {
            test.answer = [base](int item) {
                if (item == 72)
                    return 2;
                return item > 60 && (item < 73 || item > 75) ? 4 : base(item);
            };
        }
        list << test;
    };
    manager(QStringLiteral("self"), 0, {4, 3, 5, 2}, 4, {2, 3});
    manager(QStringLiteral("subordinate"), 1, {5, 4, 3, 3}, 3, {3, 2});
    manager(QStringLiteral("subordinate"), 2, {5, 3, 3, 2}, 3, {3, 2});
    manager(QStringLiteral("subordinate"), 3, {4, 2, 3, 4}, 3, {3, 2});
    manager(QStringLiteral("peer"), 4, {2, 2, 4, 4}, 4, {3, 2});
    manager(QStringLiteral("peer"), 5, {1, 2, 4, 5}, 4, {3, 2});
    manager(QStringLiteral("superior"), 6, {3, 5, 1, 3}, 5, {3, 2});

    // The twelve others: the hierarchy point runs 1,1,2,2,...; clan and market from the table;
    // adhocracy 3 throughout.
    const int hierarchy[12] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 3, 3};
    const int clan[12] = {2, 3, 4, 5, 2, 3, 4, 5, 2, 3, 4, 5};
    const int market[12] = {5, 4, 3, 2, 1, 2, 3, 4, 5, 4, 3, 2};
    for (int n = 0; n < 12; ++n) {
        Test test;
        test.code = n == 3 ? QStringLiteral("0018") : QStringLiteral("G-%1").arg(n + 1, 2, 10, QLatin1Char('0'));
        test.name = n == 7 ? QStringLiteral("=СУММ(A1:A2)") : QStringLiteral("Участник %1").arg(n + 1);
        test.file = QStringLiteral("20261202-%1_%2.jsonl").arg(n + 10).arg(test.code);
        test.started = QStringLiteral("2026-12-02T%1:00:00.000+03:00").arg(n + 8, 2, 10, QLatin1Char('0'));
        const auto base = byQuadrant({clan[n], 3, hierarchy[n], market[n]}, 0, {3, 2, 2});
        test.answer = [base](int item) { return item > 60 && (item < 73 || item > 75) ? 3 : base(item); };
        if (n == 0)
            test.seconds = 1.0; // every item far too fast
        list << test;
    }
    // G-05 tested a week earlier too, with every answer 1.
    Test earlier;
    earlier.code = QStringLiteral("G-05");
    earlier.name = QStringLiteral("Участник 5");
    earlier.file = QStringLiteral("20261125-0900_G-05.jsonl");
    earlier.started = QStringLiteral("2026-11-25T09:00:00.000+03:00");
    earlier.answer = [](int) { return 1; };
    list << earlier;
    // Stopped at item 40.
    Test stopped;
    stopped.code = QStringLiteral("G-13");
    stopped.name = QStringLiteral("Участник 13");
    stopped.file = QStringLiteral("20261203-0900_G-13.jsonl");
    stopped.started = QStringLiteral("2026-12-03T09:00:00.000+03:00");
    stopped.answer = [](int) { return 2; };
    stopped.lastItem = 40;
    list << stopped;
    return list;
}

inline bool writeFolder(const QDir &folder)
{
    for (const Test &test : tests()) {
        QFile file(folder.filePath(test.file));
        const QByteArray bytes = journal(test);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace Fixture
