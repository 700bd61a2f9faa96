// The numbers behind the feedback and group reports, on the fixture folder whose answers follow
// a small table (reportfixture.h), checked against figures worked out by hand from that table:
// scores per relation, who is shown on their own, the gaps, the priorities, the cautions, and
// the group's spread and consistency.

#include "feedbackfigures.h"
#include "groupfigures.h"
#include "reportfixture.h"

#include <QBuffer>
#include <QTest>

namespace {

QList<Record> fixtureRecords()
{
    QList<Record> records;
    for (const Fixture::Test &test : Fixture::tests()) {
        QByteArray bytes = Fixture::journal(test);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const Journal::ReadResult read = Journal::read(buffer, test.file);
        if (read.record)
            records << *read.record;
    }
    return records;
}

const Feedback::Manager *find(const QList<Feedback::Manager> &managers, const QString &code)
{
    for (const Feedback::Manager &manager : managers)
        if (manager.code == code)
            return &manager;
    return nullptr;
}

void compareScores(const QuadrantScoreSet &got, const QuadrantScoreSet &want)
{
    for (int q = 0; q < 4; ++q)
        QVERIFY2(std::abs(got[q] - want[q]) < 1e-6,
                 qPrintable(QStringLiteral("quadrant %1: %2, expected %3").arg(q + 1).arg(got[q]).arg(want[q])));
}

Record finished(const QString &form, int answer = 3)
{
    Record record;
    record.code = QStringLiteral("X");
    record.form = form;
    record.complete = true;
    record.answers.fill(answer);
    return record;
}

using Shown = QList<bool>; // subordinates, peers, superior, all others

} // namespace

Q_DECLARE_METATYPE(Shown)
Q_DECLARE_METATYPE(Record)

class FeedbackFiguresTest : public QObject
{
    Q_OBJECT
private slots:
    void manager_selfBesideOthersByRelation();
    void minRaters_showsThePeers();
    void hiddenRelation_cannotBeSubtracted_data();
    void hiddenRelation_cannotBeSubtracted();
    void cautions_followTheirRules_data();
    void cautions_followTheirRules();
    void alpha_andItemTotal_handWorked();
    void group_spreadAndConsistency();
};

void FeedbackFiguresTest::manager_selfBesideOthersByRelation()
{
    const QList<Record> records = fixtureRecords();
    QCOMPARE(records.size(), 21);
    const QList<Feedback::Manager> managers = Feedback::managers(records);
    QCOMPARE(managers.size(), 13); // M-01 and the twelve; the stopped test makes none
    QVERIFY(!find(managers, QStringLiteral("G-13")));
    const Feedback::Manager *m = find(managers, QStringLiteral("M-01"));
    QVERIFY(m);
    QCOMPARE(m->name, QStringLiteral("Соколова Анна Викторовна"));
    QCOMPARE(m->selfTests.size(), 1);
    QCOMPARE(m->raterTests.size(), 6);

    // Self: clan 14 × 4 + 1 = 57 → 76; adhocracy 3s → 60; hierarchy 5s → 100; market 2s → 40.
    compareScores(m->self.scores, {76, 60, 100, 40});
    // All six raters: clan sums 75, 75, 61, 33, 19, 47 → mean 310/6 → × 100/75.
    compareScores(m->others.scores, {310.0 / 6 * 4 / 3, 60, 60, 70});
    QVERIFY(m->others.shown);
    // Subordinates: clan 75, 75, 61; adhocracy 4, 3, 2; hierarchy 3s; market 3, 2, 4.
    compareScores(m->relations[Feedback::Subordinate].scores, {211.0 / 3 * 4 / 3, 60, 60, 60});
    QVERIFY(m->relations[Feedback::Subordinate].shown);
    // Two peers are under three: not shown, and the one superior, shown alone, would give them
    // away as all others less subordinates less superior.
    QVERIFY(!m->relations[Feedback::Peer].shown);
    QCOMPARE(m->hidden[Feedback::Peer], Feedback::Hidden::TooFew);
    QVERIFY(!m->relations[Feedback::Superior].shown);
    QCOMPARE(m->hidden[Feedback::Superior], Feedback::Hidden::WouldReveal);

    // Others' mean minus self: item 1 5 − 1 = 4, market items 3.5 − 2 = 1.5; hierarchy 3 − 5 = −2.
    const auto items = [](const QList<Feedback::Gap> &gaps) {
        QList<int> list;
        for (const Feedback::Gap &gap : gaps)
            list << gap.item;
        return list;
    };
    QCOMPARE(items(m->othersSeeMore), (QList<int>{1, 3, 6, 7, 15}));
    QCOMPARE(m->othersSeeMore.front().difference(), 4.0);
    QCOMPARE(m->othersSeeMore.back().difference(), 1.5);
    QCOMPARE(items(m->selfSeesMore), (QList<int>{4, 10, 11, 16, 17}));
    QCOMPARE(m->selfSeesMore.front().difference(), -2.0);

    // Self: skill 1 at importance 5, effectiveness 2; raters: skill 12 at 4 and 2.
    QCOMPARE(m->selfPriorities, QList<int>{0});
    QCOMPARE(m->othersPriorities, QList<int>{11});
    QCOMPARE(m->others.item(73), 22.0 / 6);
    QCOMPARE(Feedback::strongest(m->self.scores), QList<int>{2});
    QCOMPARE(Feedback::weakest(m->self.scores), QList<int>{3});
    QCOMPARE(Feedback::strongest(m->others.scores), QList<int>{3});
    QCOMPARE(Feedback::weakest(m->others.scores), (QList<int>{1, 2}));
    QCOMPARE(m->selfCautions.resumes, 1);
    QCOMPARE(m->selfCautions.hurried, 0);

    // The retest: both listed, the newer used.
    const Feedback::Manager *retested = find(managers, QStringLiteral("G-05"));
    QVERIFY(retested);
    QCOMPARE(retested->selfTests.size(), 2);
    QCOMPARE(retested->selfTest()->file, QStringLiteral("20261202-14_G-05.jsonl"));
    compareScores(retested->self.scores, {40, 60, 60, 20});
    QVERIFY(!retested->others.shown);
}

void FeedbackFiguresTest::minRaters_showsThePeers()
{
    const QList<Record> records = fixtureRecords();
    const QList<Feedback::Manager> managers = Feedback::managers(records, Feedback::Rules{2});
    const Feedback::Manager *m = find(managers, QStringLiteral("M-01"));
    QVERIFY(m);
    for (int relation = 0; relation < Feedback::RelationCount; ++relation)
        QVERIFY(m->relations[relation].shown);
    // Peers: clan 33 and 19, adhocracy 2s, hierarchy 4s, market 4 and 5.
    compareScores(m->relations[Feedback::Peer].scores, {26.0 * 4 / 3, 40, 80, 90});
    compareScores(m->relations[Feedback::Superior].scores, {47.0 * 4 / 3, 100, 20, 60});
}

void FeedbackFiguresTest::hiddenRelation_cannotBeSubtracted_data()
{
    QTest::addColumn<QList<int>>("raters"); // subordinates, peers, superiors
    QTest::addColumn<int>("minRaters");
    QTest::addColumn<Shown>("shown");

    QTest::newRow("2 peers hidden, so the superior too") << QList<int>{3, 2, 1} << 3 << Shown{true, false, false, true};
    QTest::newRow("nothing hidden") << QList<int>{3, 0, 1} << 3 << Shown{true, false, true, true};
    QTest::newRow("peers and superior make all others") << QList<int>{0, 2, 1} << 3 << Shown{false, false, false, true};
    QTest::newRow("one peer beside four subordinates") << QList<int>{4, 1, 0} << 3 << Shown{false, false, false, true};
    QTest::newRow("too few for anything") << QList<int>{2, 0, 0} << 3 << Shown{false, false, false, false};
    QTest::newRow("all others never below the minimum") << QList<int>{3, 0, 0} << 5 << Shown{false, false, false, false};
    QTest::newRow("a superior alone") << QList<int>{0, 0, 1} << 3 << Shown{false, false, true, false};
    QTest::newRow("two each with a minimum of 2") << QList<int>{2, 2, 0} << 2 << Shown{true, true, false, true};
}

void FeedbackFiguresTest::hiddenRelation_cannotBeSubtracted()
{
    QFETCH(QList<int>, raters);
    QFETCH(int, minRaters);
    QFETCH(Shown, shown);

    QList<Record> records;
    const char *forms[] = {"subordinate", "peer", "superior"};
    for (int relation = 0; relation < 3; ++relation)
        for (int n = 0; n < raters[relation]; ++n)
            records << finished(QLatin1String(forms[relation]));
    const QList<Feedback::Manager> managers = Feedback::managers(records, Feedback::Rules{minRaters});
    QCOMPARE(managers.size(), 1);
    const Feedback::Manager &m = managers.front();
    QCOMPARE((Shown{m.relations[0].shown, m.relations[1].shown, m.relations[2].shown, m.others.shown}), shown);
    QVERIFY(!m.selfTest());
    QVERIFY(m.othersSeeMore.isEmpty() && m.selfSeesMore.isEmpty());
}

void FeedbackFiguresTest::cautions_followTheirRules_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<int>("hurried");
    QTest::addColumn<int>("longestRun");
    QTest::addColumn<bool>("any");

    Record steady = finished(QStringLiteral("self"));
    for (int item = 1; item <= Record::ItemCount; ++item) {
        steady.answers[item - 1] = item % 2 + 1;
        steady.seconds[item - 1] = 10;
    }
    Record run15 = steady, run14 = steady;
    for (int item = 20; item < 35; ++item)
        run15.answers[item - 1] = 5;
    for (int item = 20; item < 34; ++item)
        run14.answers[item - 1] = 5;
    Record hurried22 = steady, hurried21 = steady;
    for (int item = 1; item <= 22; ++item)
        hurried22.seconds[item - 1] = 0.5;
    for (int item = 1; item <= 21; ++item)
        hurried21.seconds[item - 1] = 0.5;
    Record resumed = steady;
    resumed.resumes << Record::Resume{30, QStringLiteral("2026-12-01T10:00:00+03:00"), 60};

    QTest::newRow("steady") << steady << 0 << 1 << false;
    QTest::newRow("15 in a row") << run15 << 0 << 15 << true;
    QTest::newRow("14 in a row") << run14 << 0 << 14 << false;
    QTest::newRow("22 hurried") << hurried22 << 22 << 1 << true;
    QTest::newRow("21 hurried") << hurried21 << 21 << 1 << false;
    QTest::newRow("resumed") << resumed << 0 << 1 << true;
}

void FeedbackFiguresTest::cautions_followTheirRules()
{
    QFETCH(Record, record);
    QFETCH(int, hurried);
    QFETCH(int, longestRun);
    QFETCH(bool, any);

    const Cautions::Found found = Cautions::find(record);
    QCOMPARE(found.hurried, hurried);
    QCOMPARE(found.longestRun, longestRun);
    QCOMPARE(found.any(), any);
}

void FeedbackFiguresTest::alpha_andItemTotal_handWorked()
{
    // Item variances 5/3, 4.75/3, 2.75/3; totals 6, 8, 10, 14 with variance 35/3:
    // alpha = 3/2 × (1 − 12.5/35) = 0.9642857.
    const std::vector<std::vector<int>> rows{{1, 2, 3}, {2, 3, 3}, {3, 3, 4}, {4, 5, 5}};
    QVERIFY(std::abs(Group::cronbachAlpha(rows) - 0.9642857) < 1e-6);
    // Item 1 against items 2 + 3 (5, 6, 7, 10): 8 / sqrt(5 × 14).
    const std::vector<double> r = Group::correctedItemTotal(rows);
    QCOMPARE(r.size(), size_t(3));
    QVERIFY(std::abs(r[0] - 8 / std::sqrt(70.0)) < 1e-9);
    // A column that never varies has no correlation, a total that never varies no alpha.
    QVERIFY(std::isnan(Group::correctedItemTotal({{1, 3}, {2, 3}, {3, 3}})[1]));
    QVERIFY(std::isnan(Group::cronbachAlpha({{3, 3}, {3, 3}})));
}

void FeedbackFiguresTest::group_spreadAndConsistency()
{
    const QList<Record> records = fixtureRecords();
    const Group::Figures group = Group::figures(records);
    // M-01's self test and the twelve; G-05's older test is left out; raters and G-13 are not in.
    QCOMPARE(group.respondents.size(), 13);
    QCOMPARE(group.earlierTests, 1);
    QCOMPARE(group.respondents.front().test->code, QStringLiteral("M-01"));

    // Hierarchy: 100 and 20, 20, 40, 40, 60, 60, 80, 80, 100, 100, 60, 60.
    const Group::Spread &hierarchy = group.quadrants[2];
    QVERIFY(std::abs(hierarchy.mean - 820.0 / 13) < 1e-9);
    QVERIFY(std::abs(hierarchy.deviation - 28.1023769) < 1e-6);
    QCOMPARE(hierarchy.lowest, 20.0);
    QCOMPARE(hierarchy.highest, 100.0);
    QCOMPARE(hierarchy.bands, (std::array<int, Group::Bands>{2, 0, 2, 0, 4, 0, 2, 3}));
    // Clan: 76 and 40, 60, 80, 100 three times over.
    QVERIFY(std::abs(group.quadrants[0].mean - 916.0 / 13) < 1e-9);

    QVERIFY(group.consistencyShown);
    // Every respondent gives one point to all fifteen hierarchy items: perfectly consistent.
    QVERIFY(std::abs(group.consistency[2].alpha - 1) < 1e-9);
    QCOMPARE(group.consistency[2].items.size(), size_t(15));
    for (const Group::ItemTotal &item : group.consistency[2].items)
        QVERIFY(std::abs(item.correlation - 1) < 1e-9);
    // Everyone answers 3 throughout adhocracy: nothing varies, nothing to compute.
    QVERIFY(std::isnan(group.consistency[1].alpha));
    QCOMPARE(group.consistency[0].items.front().item, 1);

    // Fewer than ten respondents: no consistency at all.
    QList<Record> few;
    for (int n = 0; n < 9; ++n) {
        Record record = finished(QStringLiteral("self"), n % 5 + 1);
        record.code = QString::number(n);
        few << record;
    }
    QVERIFY(!Group::figures(few).consistencyShown);
}

QTEST_GUILESS_MAIN(FeedbackFiguresTest)
#include "tst_feedbackfigures.moc"
