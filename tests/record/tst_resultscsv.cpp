// The results table as a spreadsheet or a statistics package reads it.

#include "resultscsv.h"

#include <QTest>

// Checks the CSV export at two levels: csvTextCell on single strings, then resultsCsv on a
// finished and an unfinished record. Qt Test feeds the cell test one row of its table at a time.
// The row test splits the output back into lines and cells and compares them by column index, so a
// column added or moved shifts the numbers used there.
class ResultsCsvTest : public QObject
{
    Q_OBJECT
private slots:
    void textCellsAreQuotedAndNeverRunAsFormulas_data();
    void textCellsAreQuotedAndNeverRunAsFormulas();
    void aRowHoldsEveryValueInItsColumn();
};

// Qt Test pairs this with the test by the _data suffix; the column names and types must match the
// QFETCH calls.
void ResultsCsvTest::textCellsAreQuotedAndNeverRunAsFormulas_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("cell");

    QTest::newRow("plain") << "Иванов И.И." << QByteArray("\"Иванов И.И.\"");
    QTest::newRow("comma and quotes") << "a,\"b\"" << QByteArray("\"a,\"\"b\"\"\"");
    QTest::newRow("line breaks stay inside the quotes") << "a\r\nb" << QByteArray("\"a\r\nb\"");
    // The apostrophe goes inside the quotes, before the text, and the inner quotes are still
    // doubled.
    QTest::newRow("a formula") << "=HYPERLINK(\"http://x\")" << QByteArray("\"'=HYPERLINK(\"\"http://x\"\")\"");
    QTest::newRow("a sum") << "+1-2" << QByteArray("\"'+1-2\"");
    QTest::newRow("a minus") << "-17" << QByteArray("\"'-17\"");
    QTest::newRow("an at sign") << "@SUM(A1)" << QByteArray("\"'@SUM(A1)\"");
    // The first character alone decides: the tab is enough to bring the apostrophe, though the
    // equals sign comes second.
    QTest::newRow("a tab first") << "\t=1" << QByteArray("\"'\t=1\"");
    QTest::newRow("a carriage return first") << "\r=1" << QByteArray("\"'\r=1\"");
    QTest::newRow("an equals sign later is harmless") << "A=1" << QByteArray("\"A=1\"");
    // Shown by their pictures: raw, a viewer or a terminal would obey them.
    QTest::newRow("NUL, BEL, ESC and DEL") << QString::fromUtf16(u"a\u0000b\u0007\u001b[2J\u007f", 9)
                                          << QByteArray("\"a\xe2\x90\x80""b\xe2\x90\x87\xe2\x90\x9b[2J\xe2\x90\xa1\"");
    // The length is passed explicitly. The expected literal is split before b, which would
    // otherwise be read as another digit of the hex escape.
    QTest::newRow("a C1 control") << QString::fromUtf16(u"a\u009bb", 3) << QByteArray("\"a\xef\xbf\xbd""b\"");
    // Empty text gives an empty cell, without even a pair of quotes.
    QTest::newRow("empty") << "" << QByteArray();
}

void ResultsCsvTest::textCellsAreQuotedAndNeverRunAsFormulas()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, cell);
    QCOMPARE(csvTextCell(text), cell);
}

void ResultsCsvTest::aRowHoldsEveryValueInItsColumn()
{
    Record finished;
    finished.file = QStringLiteral("20261223-090507_A-17_ws_003f9a2c.jsonl");
    finished.code = QStringLiteral("A-17");
    finished.name = QStringLiteral("Иванов И.И.");
    finished.started = QStringLiteral("2026-12-23T09:05:07.000+03:00");
    finished.finished = QStringLiteral("2026-12-23T09:35:00.500+03:00");
    finished.complete = true;
    finished.scores = {60, 61.333333333333336, 100, 340};
    // Agrees with the two times above: 09:05:07.000 to 09:35:00.500 is 29 min 53.5 s.
    finished.duration = 1793.5;
    finished.resumes << Record::Resume{30, finished.started, 60};
    for (int item = 1; item <= 87; ++item) {
        finished.answers[item - 1] = item % 5 + 1;
        finished.seconds[item - 1] = item + 0.25;
    }
    // Replaces the 3 the loop stored for item 87 (87 % 5 + 1), so the last answer column must
    // carry a value above 5 unchanged.
    finished.answers[86] = 255;
    Record stopped;
    stopped.file = QStringLiteral("x.jsonl");
    stopped.form = QStringLiteral("peer");
    stopped.code = stopped.name = QStringLiteral("=1+1");
    stopped.started = finished.started;
    stopped.answers[0] = 4;
    stopped.seconds[0] = 3.5;
    stopped.answers[1] = 2; // answered, not left

    const QByteArray csv = resultsCsv({finished, stopped});
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    // A plain split is enough only because no value in these records holds a comma or a line
    // break.
    QList<QByteArray> rows = csv.mid(3).split('\n');
    QCOMPARE(rows.size(), 4);
    // The final line end leaves an empty fourth piece; it must go before the loop, which expects a
    // carriage return on each row.
    QVERIFY(rows.takeLast().isEmpty());
    for (QByteArray &row : rows) {
        QVERIFY(row.endsWith('\r'));
        row.chop(1);
    }
    const QList<QByteArray> names = rows[0].split(',');
    // Answers take indices 11 to 97 and times 98 to 184, so item n is at 10 + n and 97 + n.
    QCOMPARE(names.size(), 11 + 87 + 87 + 7);
    QCOMPARE(names.mid(0, 12), (QList<QByteArray>{"record", "status", "form", "code", "name", "started", "finished",
                                                  "clan", "adhocracy", "hierarchy", "market", "a1"}));
    QCOMPARE(names[97], QByteArray("a87"));
    QCOMPARE(names[98], QByteArray("t1"));
    QCOMPARE(names[184], QByteArray("t87"));
    QCOMPARE(names.mid(185), (QList<QByteArray>{"manager", "host", "duration", "resumes", "hurried", "longest_run",
                                                "cautions"}));

    const QList<QByteArray> one = rows[1].split(',');
    // A failed comparison leaves the test here, so the indexing below stays within the row.
    QCOMPARE(one.size(), names.size());
    QCOMPARE(one.mid(0, 11), (QList<QByteArray>{"\"20261223-090507_A-17_ws_003f9a2c.jsonl\"", "complete", "\"self\"", "\"A-17\"",
                                               "\"Иванов И.И.\"", "\"2026-12-23T09:05:07.000+03:00\"",
                                               "\"2026-12-23T09:35:00.500+03:00\"", "60.00", "61.33", "100.00",
                                               "340.00"}));
    // Item 1 was given 1 % 5 + 1 = 2.
    QCOMPARE(one[11], QByteArray("2"));
    QCOMPARE(one[97], QByteArray("255"));
    QCOMPARE(one[98], QByteArray("1.250"));
    QCOMPARE(one[184], QByteArray("87.250"));
    QCOMPARE(one.mid(185, 4), (QList<QByteArray>{"\"A-17\"", "", "1793.500", "1"}));
    QCOMPARE(one.last(), QByteArray("\"перерыв\""));

    const QList<QByteArray> two = rows[2].split(',');
    // Unanswered items keep their separators, so a short test has as many cells as a full one.
    QCOMPARE(two.size(), names.size());
    QCOMPARE(two.mid(0, 12), (QList<QByteArray>{"\"x.jsonl\"", "incomplete", "\"peer\"", "\"'=1+1\"", "\"'=1+1\"",
                                               "\"2026-12-23T09:05:07.000+03:00\"", "", "", "", "", "", "4"}));
    QCOMPARE(two[12], QByteArray("2"));
    QCOMPARE(two[13], QByteArray());
    QCOMPARE(two[98], QByteArray("3.500"));
    // Item 2 has an answer but no time, so a2 is filled and t2 empty.
    QCOMPARE(two[99], QByteArray());
}

// Runs on QCoreApplication, with no display needed; the moc include follows because the Q_OBJECT
// class is defined in a .cpp.
QTEST_GUILESS_MAIN(ResultsCsvTest)
#include "tst_resultscsv.moc"
