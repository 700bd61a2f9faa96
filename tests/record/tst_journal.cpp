// The journal written during a test and read back: every answer, change of mind and time as it
// was recorded, whatever point the program was stopped at, and a file that is not sound read
// as far as it is.

#include "journal.h"
#include "recordhelpers.h"
#include "resource.h"
#include "results.h"

#include <QTest>

#include <cmath>

namespace {

// The whole first line of a journal, newline included. Without a form argument headerLine writes
// "self", which readsFormAndResumes relies on.
QByteArray header(const QString &code = QStringLiteral("A-17"), const QString &name = QStringLiteral("Иванов И.И."))
{
    return Journal::headerLine(code, name, QStringLiteral("ws-07"), QStringLiteral("2026-12-23T10:15:00.250+03:00"));
}

// The 1810.5 seconds differ on purpose from finish minus start, which is 1809.75, so a duration
// worked out from the two times would be caught.
QByteArray finish(const QuadrantScoreSet &scores = scoresOf())
{
    return Journal::finishLine(QStringLiteral("2026-12-23T10:45:10.000+03:00"), 1810.5, scores);
}

// The items of a test, from first to last: item k answered (k % 5) + 1 after k / 10 seconds;
// item 3 first answered 5.
QByteArray items(int first = 1, int last = 87)
{
    QByteArray lines;
    for (int item = first; item <= last; ++item) {
        // Item 3 gets two answer lines, 5 and then 4, and the later one must win. The extra line
        // also counts in the line numbers expected below: items 1 to 4 take nine lines, not eight.
        if (item == 3)
            lines += Journal::answerLine(3, 5);
        lines += Journal::answerLine(item, item % 5 + 1);
        lines += Journal::itemLine(item, item % 5 + 1, item / 10.0);
    }
    return lines;
}

// 177 lines: the header, 87 * 2 + 1 lines of items, and the finish. The expected warnings name
// lines by this count.
QByteArray wholeTest()
{
    return header() + items() + finish();
}

// A device of size zero bytes that makes them as they are read, as a sparse file gives them.
class ZeroDevice : public QIODevice
{
public:
    // Opens itself, so it can be handed straight to Journal::read.
    ZeroDevice(const QByteArray &start, qint64 size) : m_start(start), m_size(size) { open(ReadOnly); }
    // A sequential device has no length to ask for beforehand, so the reader has to keep to its
    // bounds while reading.
    bool isSequential() const override { return true; }
    // Counts the bytes handed to QIODevice, including those it reads ahead into its buffer, so it
    // may run a little above what the reader took.
    qint64 served() const { return m_served; }

protected:
    // Serves m_start first and zeros after it, up to m_size in all, then 0 bytes. Nothing is
    // stored, so a gigabyte costs no memory.
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 count = qMin(max, m_size - m_served);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 at = m_served + i;
            data[i] = at < m_start.size() ? m_start[at] : '\0';
        }
        m_served += count;
        return count;
    }
    // Pure virtual in QIODevice, so it has to be there; -1 reports that writing fails.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_start;
    const qint64 m_size;
    qint64 m_served = 0;
};

} // namespace

Q_DECLARE_METATYPE(QList<int>)

class JournalTest : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs each slot once for every row that the slot of the same name with _data adds, so
    // the two have to be renamed together.
    void readsBackWhatWasWritten_data();
    void readsBackWhatWasWritten();
    void keepsCodeAndNameExact_data();
    void keepsCodeAndNameExact();
    void readsAnUnsoundFileAsFarAsItIsSound_data();
    void readsAnUnsoundFileAsFarAsItIsSound();
    void aWholeTestIsTheAnswersNotTheFinishLine_data();
    void aWholeTestIsTheAnswersNotTheFinishLine();
    void aLargeFileIsReadOnlyWithinItsBounds_data();
    void aLargeFileIsReadOnlyWithinItsBounds();
    void readsFormAndResumes_data();
    void readsFormAndResumes();
};

void JournalTest::readsBackWhatWasWritten_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QList<int>>("answers"); // items 1, 2, 3, 40, 87; -1 none
    QTest::addColumn<int>("itemsLeft"); // items with a time

    const QByteArray whole = wholeTest();
    // Cuts the journal right after the first occurrence of the line, its newline included, as if
    // the program had stopped there.
    const auto upTo = [&](const QByteArray &line) { return whole.left(whole.indexOf(line) + line.size()); };
    // The five answers follow item % 5 + 1: 40 gives 1 and 87 gives 3. Item 3 reads 4, its second
    // answer.
    QTest::newRow("a whole test, a change of mind on item 3") << whole << true << QList<int>{2, 3, 4, 1, 3} << 87;
    QTest::newRow("killed right after the header") << header() << false << QList<int>{-1, -1, -1, -1, -1} << 0;
    QTest::newRow("killed with item 40 answered, not left")
        << upTo(Journal::answerLine(40, 1)) << false << QList<int>{2, 3, 4, 1, -1} << 39;
    // Twelve bytes of the item line without a newline. The torn tail is dropped without a warning,
    // and item 40 keeps the answer from its own answer line but has no time.
    QTest::newRow("killed while writing item 40's line (torn)")
        << upTo(Journal::answerLine(40, 1)) + Journal::itemLine(40, 1, 4.0).left(12) << false
        << QList<int>{2, 3, 4, 1, -1} << 39;
    // The item line carries the answer too: item 1 reads 4 here without an answer line.
    QTest::newRow("lines ending CR LF, as an editor on Windows saves them")
        << QByteArray(header() + Journal::itemLine(1, 4, 2.0)).replace("\n", "\r\n") << false
        << QList<int>{4, -1, -1, -1, -1} << 1;
}

void JournalTest::readsBackWhatWasWritten()
{
    QFETCH(QByteArray, journal);
    QFETCH(bool, complete);
    QFETCH(QList<int>, answers);
    QFETCH(int, itemsLeft);

    const Journal::ReadResult result = readBytes(journal);
    QVERIFY(result.record);
    // Holds for the stopped journals as well: a test broken off is an ordinary journal, not a
    // faulty one.
    QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.join(QLatin1Char('\n'))));
    const Record &record = *result.record;
    QCOMPARE(record.code, QStringLiteral("A-17"));
    QCOMPARE(record.name, QStringLiteral("Иванов И.И."));
    QCOMPARE(record.host, QStringLiteral("ws-07"));
    // No argument of headerLine carries the version, so this checks that the writer puts in its
    // own.
    QCOMPARE(record.program, QStringLiteral(QIRNWOSK_VERSION));
    // 10:15 at +03:00 is 07:15 UTC. Comparing moments in UTC shows that the offset was read and
    // makes the test independent of the machine's time zone.
    QCOMPARE(record.startTime(), QDateTime(QDate(2026, 12, 23), QTime(7, 15, 0, 250), Qt::UTC));
    QCOMPARE(record.complete, complete);
    // The same items, in the same order, as in the answers column.
    const int items[] = {1, 2, 3, 40, 87};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(record.answer(items[i]), answers[i]);
    int left = 0;
    // An item without a time reads as NaN, which tells an item not left from one left after 0
    // seconds.
    for (int item = 1; item <= 87; ++item)
        left += !std::isnan(record.secondsOn(item));
    QCOMPARE(left, itemsLeft);
    if (itemsLeft >= 40)
        QCOMPARE(record.secondsOn(39), 3.9);
    if (complete) {
        QCOMPARE(record.scores, scoresOf());
        QCOMPARE(record.duration, 1810.5);
        QCOMPARE(record.finishTime(), QDateTime(QDate(2026, 12, 23), QTime(7, 45, 10), Qt::UTC));
    }
}

void JournalTest::keepsCodeAndNameExact_data()
{
    QTest::addColumn<QString>("text");
    // Unescaped, the quote and brace would end the header early and start a false finish. The
    // backslash and the n are two characters, which must not come back as a line break.
    QTest::newRow("quotes, backslashes, a JSON look-alike") << QStringLiteral("\"}\\n{\"type\":\"finish\"");
    // The length is given because the text holds a NUL, where a search for the end would stop
    // after the first letter.
    QTest::newRow("control characters and a NUL") << QString::fromUtf16(u"a\u0000b\u0001\u001b\u007f\t\r\nc", 10);
    QTest::newRow("right-to-left with an override") << QStringLiteral("\u202eשרה כהן\u202c");
    QTest::newRow("emoji") << QString::fromUtf8("\xf0\x9f\x98\x80 \xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb");
    QTest::newRow("a line separator") << QStringLiteral("a\u2028b\u2029c");
    QTest::newRow("256 K control characters, 1.5 MB as escapes") << QString(1 << 18, QChar(0x01));
}

void JournalTest::keepsCodeAndNameExact()
{
    QFETCH(QString, text);
    const QByteArray line = header(text, text);
    // The reader splits at newlines before it parses, so a raw one inside a name would break the
    // header in two.
    QCOMPARE(line.count('\n'), 1); // one line whatever the text holds
    const Journal::ReadResult result = readBytes(line + Journal::itemLine(1, 3, 1.0));
    QVERIFY(result.record);
    QVERIFY(result.problems.isEmpty());
    // Compares the whole length, past any NUL.
    QVERIFY(result.record->code == text);
    QVERIFY(result.record->name == text);
    QCOMPARE(result.record->answer(1), 3);
}

void JournalTest::readsAnUnsoundFileAsFarAsItIsSound_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<bool>("isRecord");
    QTest::addColumn<int>("answered"); // items with an answer, read before the fault
    QTest::addColumn<QString>("problem"); // in the warning, empty for none

    const QByteArray two = header() + Journal::itemLine(1, 4, 1.0) + Journal::itemLine(2, 5, 1.0);
    QByteArray garbage(4096, '\0');
    // The step is odd, so each run of 256 bytes holds every byte value once. The bytes are the
    // same on each run, and a failure can be repeated.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 256);
    // Tens of megabytes, but in short lines: the size of the whole file is no reason to stop
    // reading.
    QByteArray manyLines = header();
    for (int i = 0; i < 1000000; ++i)
        manyLines += Journal::answerLine(i % 87 + 1, i % 5 + 1);

    QTest::newRow("empty") << QByteArray() << false << 0 << "empty";
    QTest::newRow("binary garbage") << garbage << false << 0 << "line 1";
    QTest::newRow("JSON, but not a journal") << QByteArray("{\"type\":\"header\",\"format\":\"other\"}\n") << false
                                             << 0 << "line 1";
    // A version the reader does not know gives no record at all, rather than one read by the wrong
    // rules.
    QTest::newRow("a newer version") << QByteArray(header()).replace("\"version\":2", "\"version\":3") << false << 0
                                     << "line 1";
    QTest::newRow("a header without the name")
        << QByteArray(header()).replace("\"name\":", "\"nom\":") << false << 0 << "line 1";
    // The line after the broken one is sound, yet the count stays 2: reading stops at the first
    // fault and does not pick up again behind it.
    QTest::newRow("not JSON in the middle") << two + "{oops\n" + Journal::itemLine(3, 1, 1.0) << true << 2 << "line 4";
    // The upper end for the limit on a line, while the long name in keepsCodeAndNameExact sets the
    // lower one.
    QTest::newRow("a line of 40 MB") << two + QByteArray(40 << 20, 'x') + '\n' << true << 2 << "line 4";
    QTest::newRow("an item out of range") << two + Journal::itemLine(88, 1, 1.0) << true << 2 << "line 4";
    QTest::newRow("item 0") << two + Journal::answerLine(0, 1) << true << 2 << "line 4";
    // Cut to eight bits, 256 would become 0, so the range has to be checked on the number as read.
    QTest::newRow("an answer of 256") << two + Journal::answerLine(3, 256) << true << 2 << "line 4";
    QTest::newRow("a text for the answer")
        << two + "{\"type\":\"answer\",\"item\":3,\"answer\":\"3\"}\n" << true << 2 << "line 4";
    // Rounding 3.5 to a whole item would put the answer on an item the line does not name.
    QTest::newRow("a fractional item") << two + "{\"type\":\"answer\",\"item\":3.5,\"answer\":3}\n" << true << 2
                                       << "line 4";
    QTest::newRow("negative seconds") << two + Journal::itemLine(3, 1, -1.0) << true << 2 << "line 4";
    QTest::newRow("a finish without a score")
        << two + "{\"type\":\"finish\",\"finished\":\"x\",\"seconds\":1,\"scores\":{}}\n" << true << 2 << "line 4";
    QTest::newRow("lines after the finish")
        << two + Journal::finishLine(QStringLiteral("x"), 1, {}) + Journal::itemLine(3, 1, 1.0) << true << 2
        << "line 5";
    QTest::newRow("a million lines") << manyLines << true << 87 << "";
}

void JournalTest::readsAnUnsoundFileAsFarAsItIsSound()
{
    QFETCH(QByteArray, journal);
    QFETCH(bool, isRecord);
    QFETCH(int, answered);
    QFETCH(QString, problem);

    const Journal::ReadResult result = readBytes(journal);
    // A fault in the header leaves no record, while a fault further down leaves the record as read
    // up to there.
    QCOMPARE(bool(result.record), isRecord);
    if (problem.isEmpty())
        QVERIFY(result.problems.isEmpty());
    else
        QVERIFY2(result.problems.join(QLatin1Char(' ')).contains(problem), qPrintable(result.problems.join(' ')));
    if (result.record) {
        int count = 0;
        for (int item = 1; item <= 87; ++item)
            count += result.record->answer(item) != Record::NoAnswer;
        QCOMPARE(count, answered);
    }
}

void JournalTest::aWholeTestIsTheAnswersNotTheFinishLine_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<bool>("complete"); // and then scored from its answers
    QTest::addColumn<int>("every"); // the answer to every item, 0 for (item % 5) + 1
    QTest::addColumn<QString>("problem"); // in the warning, empty for none

    const QByteArray start = header() + items(1, 4);
    const auto itemFive = [&](int answer) {
        return start + Journal::answerLine(5, answer) + Journal::itemLine(5, answer, 1.0) + items(6, 87) + finish();
    };
    QByteArray allFives = header();
    for (int item = 1; item <= 87; ++item)
        allFives += Journal::answerLine(item, 5) + Journal::itemLine(item, 5, 1.0);
    const QByteArray whole = wholeTest();

    QTest::newRow("a whole test") << whole << true << 0 << "";
    QTest::newRow("a blank line after the finish") << whole + "\n\r\n" << true << 0 << "";
    // A crash between the last item and the finish: the test is whole all the same.
    QTest::newRow("the finish torn") << whole.left(whole.size() - 30) << true << 0 << "line 177: no finish line";
    QTest::newRow("no finish line at all") << header() + items() << true << 0 << "line 176: no finish line";
    // The scores come from the answers, all 5, and the differing ones on the finish line yield a
    // warning and nothing more.
    QTest::newRow("every answer 5, the finish line's scores not") << allFives + finish() << true << 5
                                                                 << "line 176: the scores differ";
    // Unlike 256 above, the answers 9, 0 and 255 are reported on the item they belong to, and each
    // keeps the test from being complete.
    QTest::newRow("an answer of 9") << itemFive(9) << false << 0 << "line 12: item 5: the answer 9";
    QTest::newRow("an answer of 0") << itemFive(0) << false << 0 << "line 12: item 5: the answer 0";
    QTest::newRow("an answer of 255, no button found pressed") << itemFive(255) << false << 0 << "item 5: the answer 255";
    QTest::newRow("a finish after 20 items") << header() + items(1, 20) + finish() << false << 0
                                             << "line 43: a finish with 67 items not left (the first: 21)";
    QTest::newRow("an item left twice")
        << start + Journal::itemLine(4, 1, 1.0) + items(5, 87) + finish() << false << 0 << "line 11: item 4 left a second time";
    // A bad start time costs only a warning, since the scores do not depend on it.
    QTest::newRow("a start that is no date")
        << QByteArray(whole).replace("2026-12-23T10:15:00.250+03:00", "not a date") << true << 0
        << "line 1: the start time is no date";
    // A 1 with 300 zeros still fits a double, so checking that the number is finite would let it
    // through as a time.
    QTest::newRow("a time of 301 digits")
        << header() + items(1, 4) + "{\"type\":\"item\",\"item\":5,\"answer\":1,\"seconds\":1" + QByteArray(300, '0')
               + "}\n"
        << false << 0 << "line 11: no time on the item";
    // The byte 0xFF occurs nowhere in UTF-8. In the header it costs the whole record, since code
    // and name could not be given back exactly.
    QTest::newRow("a byte that is no UTF-8 in the header")
        << QByteArray(whole).replace("Иванов", "Иван\xff") << false << 0 << "line 1: not UTF-8";
}

void JournalTest::aWholeTestIsTheAnswersNotTheFinishLine()
{
    QFETCH(QByteArray, journal);
    QFETCH(bool, complete);
    QFETCH(int, every);
    QFETCH(QString, problem);

    const Journal::ReadResult result = readBytes(journal);
    const QString problems = result.problems.join(QLatin1Char('\n'));
    if (problem.isEmpty())
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    else
        QVERIFY2(problems.contains(problem), qPrintable(problems));
    // The one row that expects no record; returning here keeps the lines below from reading
    // through an empty result.
    if (problem.contains(QLatin1String("UTF-8"))) {
        QVERIFY(!result.record);
        return;
    }
    QVERIFY(result.record);
    QCOMPARE(result.record->complete, complete);
    if (complete) {
        // The expected scores are worked out from the row's answers, so scores copied from the
        // finish line fail in the row of fives.
        QCOMPARE(result.record->scores, scoresOf(every));
        for (int item = 1; item <= 87; ++item)
            QCOMPARE(result.record->answer(item), every ? every : item % 5 + 1);
    }
}

void JournalTest::aLargeFileIsReadOnlyWithinItsBounds_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<bool>("isRecord");
    QTest::newRow("zeros from the first byte") << QByteArray() << false;
    QTest::newRow("a brace, then zeros") << QByteArray("{") << false;
    // The zeros after the last newline make one line without an end. The reader has to give it up
    // and still return what came before.
    QTest::newRow("a journal, then zeros") << header() + Journal::itemLine(1, 3, 1.0) << true;
}

void JournalTest::aLargeFileIsReadOnlyWithinItsBounds()
{
    QFETCH(QByteArray, start);
    QFETCH(bool, isRecord);
    // One gigabyte, far more than the reader may take.
    ZeroDevice device(start, qint64(1) << 30);
    const Journal::ReadResult result = Journal::read(device, QStringLiteral("x.jsonl"));
    QCOMPARE(bool(result.record), isRecord);
    QVERIFY(!result.problems.isEmpty());
    // At most 8 MB may be taken before the reader gives up. With the long header above, this
    // leaves its limit on a line between 3 and 8 MB.
    QVERIFY2(device.served() < (8 << 20), qPrintable(QString::number(device.served())));
}

void JournalTest::readsFormAndResumes_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("form"); // empty: no record
    QTest::addColumn<int>("resumes");

    const QByteArray peer = Journal::headerLine(QStringLiteral("A-17"), QStringLiteral("Иванов И.И."),
                                                QStringLiteral("ws-07"), QStringLiteral("2026-12-23T10:15:00.250+03:00"),
                                                QStringLiteral("peer"));
    // Made from a current header by setting the version back and taking the form out, as version 1
    // had none. It has to read as "self". If the header's layout changes, these replacements no
    // longer match.
    QByteArray versionOne = header();
    versionOne.replace("\"version\":2", "\"version\":1").replace(",\"form\":\"self\"", "");
    QTest::newRow("a self record") << header() << "self" << 0;
    QTest::newRow("a peer's record") << peer << "peer" << 0;
    QTest::newRow("a journal of version 1 is a self record") << versionOne << "self" << 0;
    // An unknown form gives no record, so that it is not taken for a self-view or for some other
    // group's.
    QTest::newRow("an unknown form") << QByteArray(peer).replace("\"peer\"", "\"boss\"") << "" << 0;
    // A resume line names the item the test went on with and the break in seconds, here 40
    // minutes. NaN is a break of unknown length and must come back as NaN, not as 0.
    QTest::newRow("resumed twice, once with an unknown break")
        << peer + Journal::itemLine(1, 3, 1.0) + Journal::resumeLine(2, QStringLiteral("2026-12-23T11:00:00.000+03:00"), 2400)
               + Journal::itemLine(2, 3, 1.0)
               + Journal::resumeLine(3, QStringLiteral("2026-12-23T12:00:00.000+03:00"), std::nan(""))
        << "peer" << 2;
}

void JournalTest::readsFormAndResumes()
{
    QFETCH(QByteArray, journal);
    QFETCH(QString, form);
    QFETCH(int, resumes);

    const Journal::ReadResult result = readBytes(journal);
    QCOMPARE(bool(result.record), !form.isEmpty());
    if (!result.record)
        return;
    // A resume, even one with an unknown break, is part of a sound journal and gives no warning.
    QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.join(' ')));
    QCOMPARE(result.record->form, form);
    QCOMPARE(result.record->resumes.size(), resumes);
    if (resumes == 2) {
        QCOMPARE(result.record->resumes[0].item, 2);
        QCOMPARE(result.record->resumes[0].breakSeconds, 2400.0);
        QVERIFY(std::isnan(result.record->resumes[1].breakSeconds));
        QCOMPARE(result.record->resumes[1].resumed, QStringLiteral("2026-12-23T12:00:00.000+03:00"));
        // The item line after a resume belongs to the same record, so a break does not end the
        // reading.
        QCOMPARE(result.record->answer(2), 3);
    }
}

// Reading and writing a journal needs no GUI, so this test runs on a machine without a display.
QTEST_GUILESS_MAIN(JournalTest)
#include "tst_journal.moc"
