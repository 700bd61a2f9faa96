/*
 * Checks that clearing a result table sets the answers to 0 and leaves the times as they were.
 */
#include "results.h"

#include <QTest>

class ResultTableTest : public QObject
{
    Q_OBJECT

private slots:
    void clearAnswers_resetsEveryAnswerAndKeepsTheTimes();
};

void ResultTableTest::clearAnswers_resetsEveryAnswerAndKeepsTheTimes()
{
    ResultTable results;
    for (int item = 1; item <= ResultTable::ItemCount; ++item) {
        // item % 5 + 1 lies between 1 and 5, so no answer is 0 before the clearing.
        results[item].answer = item == 87 ? ResultTable::NoButtonPressed : quint8(item % 5 + 1);
        results[item].time = item * 1.5;
    }

    results.clearAnswers();

    for (int item = 1; item <= ResultTable::ItemCount; ++item) {
        QCOMPARE(results[item].answer, quint8(0));
        QCOMPARE(results[item].time, item * 1.5);
    }
}

QTEST_GUILESS_MAIN(ResultTableTest)
#include "tst_resulttable.moc"
