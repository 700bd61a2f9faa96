/*
 * Writes a profile PDF from a record made up in the test, has poppler's pdfinfo and pdftotext read
 * it back, and compares page count, document info and text with what the record should show. The
 * tests start from respondent(), a valid finished record, and change the fields they are about;
 * writeAndRead() makes the round trip and fills a ReadBack. A failed check inside writeAndRead()
 * ends only that helper, so its callers ask QTest::currentTestFailed() before using the result.
 * The last test needs no tools: it passes devices that cannot take the page and expects false with
 * an error text.
 */
#include "profilepage.h"
#include "resource.h"
#include "results.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Lets a Record be a column of test data, for addColumn() and QFETCH.
Q_DECLARE_METATYPE(Record)

namespace {

Record respondent()
{
    Record record;
    record.file = QStringLiteral("20250305-101204-A17.txt");
    record.program = QStringLiteral("2.01");
    record.code = QStringLiteral("А-17");
    record.name = QStringLiteral("Иванова Е.П.");
    record.host = QStringLiteral("ws-04");
    record.started = QStringLiteral("2025-03-05T10:12:04.250+03:00");
    record.finished = QStringLiteral("2025-03-05T10:43:16.900+03:00");
    record.complete = true;
    // In the order of quadrants 1 to 4. The thirds make rounding visible: 58.666… must be shown as
    // 58,67 and 45.333… as 45,33.
    record.scores = {72.0, 58.0 + 2.0 / 3, 45.0 + 1.0 / 3, 66.0 + 2.0 / 3};
    // The clock gives 1872.4 s, while finish minus start is 1872.65 s. They show as 31 min 12 s
    // and 31 min 13 s, so the page tells which of the two was used.
    record.duration = 31 * 60 + 12.4;
    return record;
}

// What a reader of the PDF gets out of it: poppler's page count, document info and text.
struct ReadBack
{
    int pages = 0;
    QString info;
    QString text;
};

// Gives what the tool printed on standard output, or a null string if the tool is not installed.
// The exit code is not passed on, so callers judge by the text.
QString run(const QString &tool, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return QString();
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

void writeAndRead(const Record &record, ReadBack *back)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QFAIL("pdftotext and pdfinfo are needed to read the page back: install poppler-utils");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("profile.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY2(writeProfilePdf(record, &file, &error), qPrintable(error));
    // Closed before the tools run: they open the file by its path and would miss bytes still in
    // QFile's buffer.
    file.close();

    back->info = run(QStringLiteral("pdfinfo"), {path});
    // Multiline mode lets ^ and $ match at each line, as the page count is one line among several.
    const auto pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                          QRegularExpression::MultilineOption)
                           .match(back->info);
    QVERIFY2(pages.hasMatch(), qPrintable(back->info));
    back->pages = pages.captured(1).toInt();
    // -layout keeps a table row on one line, with the name next to its score; the last "-" sends
    // the text to standard output, in the UTF-8 that run() decodes.
    back->text = run(QStringLiteral("pdftotext"),
                     {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                      path, QStringLiteral("-")});
}

} // namespace

class ProfilePageTest : public QObject
{
    Q_OBJECT

private slots:
    void profile_isOnePageOfSearchableText();
    void duration_comesFromTheClockOrTheTimes_data();
    void duration_comesFromTheClockOrTheTimes();
    void hostileRecord_staysOnOnePage_data();
    void hostileRecord_staysOnOnePage();
    void deviceNotWritable_fails_data();
    void deviceNotWritable_fails();
};

void ProfilePageTest::profile_isOnePageOfSearchableText()
{
    ReadBack back;
    writeAndRead(respondent(), &back);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(back.pages, 1);
    QVERIFY2(back.info.contains(QStringLiteral("QIRN-WOSK 2.01")), qPrintable(back.info));
    QVERIFY2(back.info.contains(QStringLiteral("А-17")), qPrintable(back.info));
    // The date and times come from the record's ISO strings, turned round and cut to minutes:
    // 10:12:04.250 and 10:43:16.900 become 10:12–10:43.
    const QStringList expected{
        QStringLiteral("Методика оценки управленческих навыков"),
        QStringLiteral("А-17"),
        QStringLiteral("Иванова Е.П."),
        QStringLiteral("05.03.2025"),
        QStringLiteral("10:12–10:43"),
        QStringLiteral("31 мин 12 с"),
        QStringLiteral("QIRN-WOSK 2.01"),
        QStringLiteral("20250305-101204-A17.txt"),
    };
    for (const QString &piece : expected)
        QVERIFY2(back.text.contains(piece), qPrintable(piece + QLatin1String(" in:\n") + back.text));
    // Each row of the table holds a quadrant's name and its own score.
    const QStringList scores{QStringLiteral("72,00"), QStringLiteral("58,67"),
                             QStringLiteral("45,33"), QStringLiteral("66,67")};
    // Quadrant names are counted from 1 and the scores in the list from 0, hence the minus one
    // below.
    for (int quadrant = 1; quadrant <= 4; ++quadrant) {
        const QRegularExpression row(Resource::QuadrantNames[quadrant] + QStringLiteral("\\s+")
                                     + scores[quadrant - 1]);
        QVERIFY2(back.text.contains(row), qPrintable(row.pattern() + QLatin1String(" in:\n") + back.text));
    }
}

void ProfilePageTest::duration_comesFromTheClockOrTheTimes_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("shown");

    Record hours = respondent();
    // 3725 s = 1 × 3600 + 2 × 60 + 5.
    hours.duration = 3725;
    Record fromTimes = respondent();
    // Not a number stands for a missing clock reading, which leaves the two times to work from.
    fromTimes.duration = std::nan("");
    // Copied from fromTimes, so the clock reading is missing here too; without a finish time
    // nothing is left to calculate from, and a dash is expected.
    Record unknown = fromTimes;
    unknown.finished.clear();
    unknown.complete = false;

    QTest::newRow("over an hour") << hours << QStringLiteral("1 ч 2 мин 5 с");
    QTest::newRow("no clock reading: finish minus start")
        << fromTimes << QStringLiteral("31 мин 13 с");
    QTest::newRow("neither") << unknown << QStringLiteral("—");
}

void ProfilePageTest::duration_comesFromTheClockOrTheTimes()
{
    QFETCH(Record, record);
    QFETCH(QString, shown);

    ReadBack back;
    writeAndRead(record, &back);
    if (QTest::currentTestFailed())
        return;
    // The value must follow its label, so the same text elsewhere on the page does not count. It
    // is escaped to be matched literally.
    const QRegularExpression field(QStringLiteral("Длительность\\s+")
                                   + QRegularExpression::escape(shown));
    QVERIFY2(back.text.contains(field), qPrintable(back.text));
}

void ProfilePageTest::hostileRecord_staysOnOnePage_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("shown"); // empty where the text cannot be read back as typed

    Record megabyte = respondent();
    // Over a million letters. Only the start of the name is looked for, so the page may cut the
    // rest.
    megabyte.name = QStringLiteral("Петрова") + QString(1 << 20, QChar(u'ж'));
    Record emojiFlood = respondent();
    // Each repeat is a surrogate pair, so the code is 1,200,000 UTF-16 units long, and a cut at an
    // odd place would split a pair.
    emojiFlood.code = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(600000);
    Record emoji = respondent();
    emoji.name = QStringLiteral("Сидоров Н.К. ")
        + QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD")
        + QChar(0xD83D); // and half a pair left over
    Record override = respondent();
    // U+202E makes the text after it run right to left. The row expects the code in its typed
    // order, so the mark must not take effect.
    override.code = QStringLiteral("\u202EКод-5");
    Record rightToLeft = respondent();
    rightToLeft.name = QStringLiteral("\u05E9\u05E8\u05D4 \u05DB\u05D4\u05DF \u202EОрлова");
    Record controls = respondent();
    // Expected on the page: the line feed, the tab, the CR LF pair and U+2028 each as one space,
    // the two control characters as boxes, and the printable [31m left as it is.
    controls.name = QStringLiteral("Кузнецов\nА.\tБ.\r\nВ.\x01\x1b[31m\u2028конец");
    Record beyond = respondent();
    ResultTable results;
    results[1].answer = ResultTable::NoButtonPressed; // an item of the clan quadrant
    // The score is calculated from an item without an answer, not typed in; the page has to print
    // the resulting 340,00 although it lies beyond the scale.
    beyond.scores = CalcQuadrantScores(results);
    Record unfinished = respondent();
    unfinished.complete = false;
    unfinished.finished.clear();
    unfinished.scores = {};

    QTest::newRow("megabyte name") << megabyte << QStringLiteral("Петроважжжжжжжж");
    QTest::newRow("megabyte of emoji in the code") << emojiFlood << QString();
    QTest::newRow("emoji and a broken pair") << emoji << QStringLiteral("Сидоров Н.К.");
    QTest::newRow("direction override") << override << QStringLiteral("Код-5");
    QTest::newRow("right-to-left name with an override") << rightToLeft << QStringLiteral("Орлова");
    QTest::newRow("line breaks and control characters")
        << controls << QStringLiteral("А. Б. В.□□[31m конец");
    QTest::newRow("score beyond the scale") << beyond << QStringLiteral("340,00");
    QTest::newRow("unfinished test") << unfinished << QStringLiteral("баллы не вычислены");
}

void ProfilePageTest::hostileRecord_staysOnOnePage()
{
    QFETCH(Record, record);
    QFETCH(QString, shown);

    ReadBack back;
    writeAndRead(record, &back);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(back.pages, 1);
    // The rest of the page is still there and reads the right way round.
    for (const QString &piece : {QStringLiteral("Методика оценки управленческих навыков"),
                                 QStringLiteral("Длительность"), Resource::QuadrantNames[4]})
        QVERIFY2(back.text.contains(piece), qPrintable(back.text));
    // With nothing to look for, the row still checks the single page and the fixed texts above.
    if (!shown.isEmpty())
        QVERIFY2(back.text.contains(shown), qPrintable(back.text));
}

void ProfilePageTest::deviceNotWritable_fails_data()
{
    QTest::addColumn<QString>("mode");

    QTest::newRow("no device") << QStringLiteral("null");
    QTest::newRow("not open") << QStringLiteral("closed");
    QTest::newRow("open for reading only") << QStringLiteral("read");
    QTest::newRow("disk full") << QStringLiteral("full");
}

void ProfilePageTest::deviceNotWritable_fails()
{
    QFETCH(QString, mode);

    QBuffer buffer;
    QFile full(QStringLiteral("/dev/full"));
    // The buffer is not open yet, and the "closed" row leaves it so: that mode needs no branch
    // below.
    QIODevice *device = &buffer;
    if (mode == QLatin1String("null"))
        device = nullptr;
    else if (mode == QLatin1String("read"))
        QVERIFY(buffer.open(QIODevice::ReadOnly));
    else if (mode == QLatin1String("full")) {
        if (!full.exists())
            QSKIP("no /dev/full here");
        // /dev/full opens like any file and refuses the bytes only when they are written out.
        // QFile buffers writes, so the error may not show before a flush.
        QVERIFY(full.open(QIODevice::WriteOnly));
        device = &full;
    }

    QString error;
    // The record is a valid one, so the device is the only reason to fail.
    QVERIFY(!writeProfilePdf(respondent(), device, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_MAIN(ProfilePageTest)
#include "tst_profilepage.moc"
