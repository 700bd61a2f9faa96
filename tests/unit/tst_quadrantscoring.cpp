/*
 * Tests the scoring of the questionnaire: which quadrant an item belongs to, and how the answers
 * become four scores. The item lists written out here are the reference. The key tests compare
 * QuadrantOfItem with them, and the score tests use them to build answer tables for
 * CalcQuadrantScores. Quadrants are numbered 1 to 4 in the key, but the scores are indexed from 0,
 * so quadrant 1 has score 0.
 */
#include "results.h"

#include <QList>
#include <QTest>

#include <set>

Q_DECLARE_METATYPE(ResultTable)
Q_DECLARE_METATYPE(QuadrantScoreSet)

namespace {

// The scoring key as the instrument defines it, one row per quadrant.
const QList<int> ClanItems{1, 5, 12, 13, 18, 20, 21, 22, 23, 24, 25, 47, 48, 49, 50};
const QList<int> AdhocracyItems{2, 8, 9, 14, 26, 27, 28, 29, 44, 45, 46, 51, 52, 53, 59};
const QList<int> HierarchyItems{4, 10, 11, 16, 17, 19, 34, 36, 37, 38, 39, 40, 56, 57, 58};
const QList<int> MarketItems{3, 6, 7, 15, 30, 31, 32, 33, 35, 41, 42, 43, 54, 55, 60};

ResultTable answeredAll(quint8 answer)
{
    ResultTable results;
    for (int item = 1; item <= ResultTable::ItemCount; ++item)
        results[item].answer = answer;
    return results;
}

} // namespace

class QuadrantScoringTest : public QObject
{
    Q_OBJECT

private slots:
    void scoringKey_givesEachQuadrantItsFifteenItems_data();
    void scoringKey_givesEachQuadrantItsFifteenItems();
    void scoringKey_coversItemsOneToSixtyExactlyOnce();
    void scores_arePercentagesOfTheLargestSum_data();
    void scores_arePercentagesOfTheLargestSum();
};

void QuadrantScoringTest::scoringKey_givesEachQuadrantItsFifteenItems_data()
{
    QTest::addColumn<int>("quadrant");
    QTest::addColumn<QList<int>>("items");

    QTest::newRow("clan") << 1 << ClanItems;
    QTest::newRow("adhocracy") << 2 << AdhocracyItems;
    QTest::newRow("hierarchy") << 3 << HierarchyItems;
    QTest::newRow("market") << 4 << MarketItems;
}

void QuadrantScoringTest::scoringKey_givesEachQuadrantItsFifteenItems()
{
    QFETCH(int, quadrant);
    QFETCH(QList<int>, items);

    QCOMPARE(items.size(), 15);
    QList<int> keyed;
    for (int item = 1; item <= 60; ++item) {
        if (QuadrantOfItem(item) == quadrant)
            keyed << item;
    }
    // The scan runs upwards, so the reference lists must be in ascending order too.
    QCOMPARE(keyed, items);
}

void QuadrantScoringTest::scoringKey_coversItemsOneToSixtyExactlyOnce()
{
    std::set<int> seen;
    for (const QList<int> *items : {&ClanItems, &AdhocracyItems, &HierarchyItems, &MarketItems})
        seen.insert(items->cbegin(), items->cend());
    // Sixty different whole numbers with 1 as the smallest and 60 as the largest can only be 1 to
    // 60 without a gap.
    QCOMPARE(int(seen.size()), 60);
    QCOMPARE(*seen.begin(), 1);
    QCOMPARE(*seen.rbegin(), 60);

    for (int item : {0, 61, 73, 87})
        QCOMPARE(QuadrantOfItem(item), 0);
}

void QuadrantScoringTest::scores_arePercentagesOfTheLargestSum_data()
{
    QTest::addColumn<ResultTable>("results");
    QTest::addColumn<QuadrantScoreSet>("scores");

    // Fifteen answers of 3 add up to 45, and the largest sum is 15 * 5 = 75, so the score is 45 *
    // 100 / 75 = 60.
    QTest::newRow("all answers 3 give 60 each")
        << answeredAll(3) << QuadrantScoreSet{60, 60, 60, 60};
    QTest::newRow("all answers 1 give 20 each")
        << answeredAll(1) << QuadrantScoreSet{20, 20, 20, 20};

    ResultTable clanHigh = answeredAll(1);
    for (int item : ClanItems)
        clanHigh[item].answer = 5;
    QTest::newRow("clan at 5, the rest at 1") << clanHigh << QuadrantScoreSet{100, 20, 20, 20};

    ResultTable marketHigh = answeredAll(1);
    for (int item : MarketItems)
        marketHigh[item].answer = 5;
    QTest::newRow("market at 5, the rest at 1") << marketHigh << QuadrantScoreSet{20, 20, 20, 100};

    // Fourteen answers of 1 remain, which gives 14 * 100 / 75, about 18.67.
    ResultTable unanswered = answeredAll(1);
    unanswered[AdhocracyItems.first()].answer = 0;
    QTest::newRow("an unanswered item adds nothing")
        << unanswered << QuadrantScoreSet{20, 14 * 100.0 / 75, 20, 20};

    // The value 255 is added like any other answer: 14 + 255 = 269 gives about 358.67, so a score
    // may exceed 100.
    ResultTable noButton = answeredAll(1);
    noButton[HierarchyItems.last()].answer = ResultTable::NoButtonPressed;
    QTest::newRow("an answer 255 adds 255")
        << noButton << QuadrantScoreSet{20, 20, (14 + 255) * 100.0 / 75, 20};

    ResultTable laterItemsOnly = answeredAll(0);
    for (int item = 61; item <= 87; ++item)
        laterItemsOnly[item].answer = 5;
    QTest::newRow("items 61 to 87 enter no score")
        << laterItemsOnly << QuadrantScoreSet{0, 0, 0, 0};
}

void QuadrantScoringTest::scores_arePercentagesOfTheLargestSum()
{
    QFETCH(ResultTable, results);
    QFETCH(QuadrantScoreSet, scores);

    const QuadrantScoreSet actual = CalcQuadrantScores(results);
    for (int quadrant = 0; quadrant < 4; ++quadrant)
        QCOMPARE(actual[quadrant], scores[quadrant]);
}

QTEST_GUILESS_MAIN(QuadrantScoringTest)
#include "tst_quadrantscoring.moc"
