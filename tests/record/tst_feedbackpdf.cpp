// The feedback report of one manager as a reader gets it out of the PDF: the self-view alone,
// others' views alone, hostile names and codes that keep to their line and the page count, and
// a device that cannot take the file.

#include "feedbackpdf.h"
#include "resource.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The data table of hostileRecord_keepsToItsLine carries whole records in a column of type Record,
// and addColumn and QFETCH look cell types up as Qt metatypes.
Q_DECLARE_METATYPE(Record)

namespace {

// The baseline that the tests copy and then spoil in one field, so that a failure points at that
// field. A test that needs another value changes its own copy; changing one here shifts the dates,
// times and scores expected below.
Record respondent()
{
    Record record;
    record.file = QStringLiteral("20250305-101204-A17.jsonl");
    record.program = QStringLiteral("2.01");
    record.code = QStringLiteral("А-17");
    record.name = QStringLiteral("Иванова Е.П.");
    record.host = QStringLiteral("ws-04");
    record.started = QStringLiteral("2025-03-05T10:12:04.250+03:00");
    record.finished = QStringLiteral("2025-03-05T10:43:16.900+03:00");
    record.complete = true;
    for (int item = 1; item <= Record::ItemCount; ++item) {
        // Items count from 1 and the array from 0. The formula gives answers 1 to 5 in turn: item
        // 1 gets 2, item 4 gets 5, item 5 gets 1.
        record.answers[item - 1] = item % 5 + 1;
        record.seconds[item - 1] = 20;
    }
    // 1872.4 seconds by the clock reading, while finish minus start is 1872.65. Rounded they give
    // 12 and 13 seconds past 31 minutes, so the page shows which of the two was used.
    record.duration = 31 * 60 + 12.4;
    return record;
}

struct ReadBack
{
    int pages = 0;
    QString text; // simplified: a sentence is found whatever its line breaks
};

// Gives back what the tool wrote to standard output. A tool that fails to start or overruns the
// minute raises no error here; its output is then missing or short, and the checks on it fail.
QString run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Writes one manager's report to a temporary file and fills back from two poppler tools. The
// QtTest macros leave only this function when they fail, so a caller has to ask
// QTest::currentTestFailed() before using back.
void writeAndRead(const QList<Record> &records, ReadBack *back)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QFAIL("pdftotext and pdfinfo are needed to read the pages back: install poppler-utils");
    const QList<Feedback::Manager> managers = Feedback::managers(records);
    // All the records handed in must belong to one manager, as only the first report is written.
    QCOMPARE(managers.size(), 1);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("feedback.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY2(writeFeedbackPdf(managers.front(), {}, &file, &error), qPrintable(error));
    // Closing flushes what QFile still buffers; the tools open the path in processes of their own
    // and would otherwise meet a cut file.
    file.close();
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    // MultilineOption lets ^ and $ match at each line of pdfinfo's output, since the page count
    // stands among other lines.
    const auto pages = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                           .match(info);
    QVERIFY2(pages.hasMatch(), qPrintable(info));
    back->pages = pages.captured(1).toInt();
    // The final "-" sends the text to standard output, and the encoding asked for is the one run()
    // decodes.
    back->text = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                                  QStringLiteral("-")})
                     .simplified();
}

} // namespace

class FeedbackPdfTest : public QObject
{
    Q_OBJECT

private slots:
    void selfAlone_isTheSelfViewPages();
    void othersAlone_sayThereIsNoSelfView();
    void hostileRecord_keepsToItsLine_data();
    void hostileRecord_keepsToItsLine();
    void deviceNotWritable_fails_data();
    void deviceNotWritable_fails();
};

void FeedbackPdfTest::selfAlone_isTheSelfViewPages()
{
    ReadBack back;
    writeAndRead({respondent()}, &back);
    if (QTest::currentTestFailed())
        return;
    // The same count is expected of each hostile record below, so a change to the page layout has
    // to be made in both places.
    QCOMPARE(back.pages, 4);
    for (const QString &piece : {QStringLiteral("Методика оценки управленческих навыков"), QStringLiteral("А-17"),
                                 QStringLiteral("Иванова Е.П."), QStringLiteral("05.03.2025"),
                                 QStringLiteral("10:12–10:43"), QStringLiteral("31 мин 12 с"),
                                 QStringLiteral("Оценок окружения нет: отчет показывает только самооценку."),
                                 QStringLiteral("Для сравнения нужны и самооценка, и оценка окружения."),
                                 QStringLiteral("Предупреждений нет."), QStringLiteral("Наименьший балл 20")})
        QVERIFY2(back.text.contains(piece), qPrintable(piece + QLatin1String(" in:\n") + back.text));
    // The bracket matters: the word alone may stand in a sentence, but followed by a count it
    // heads the others' column, as in "Окружение (3)" below.
    QVERIFY(!back.text.contains(QStringLiteral("Окружение (")));
    // Each row of the table holds a quadrant's name and its own score (item % 5 + 1).
    const QStringList scores{QStringLiteral("57,3"), QStringLiteral("70,7"), QStringLiteral("62,7"),
                             QStringLiteral("49,3")};
    for (int quadrant = 1; quadrant <= 4; ++quadrant) {
        // Name and score sit in separate cells; simplified() leaves one space between them.
        // Joining them checks that a score stands beside its own quadrant, which looking for the
        // number alone would miss.
        const QString row = Resource::QuadrantNames[quadrant] + QLatin1Char(' ') + scores[quadrant - 1];
        QVERIFY2(back.text.contains(row), qPrintable(row));
    }
}

void FeedbackPdfTest::othersAlone_sayThereIsNoSelfView()
{
    QList<Record> raters;
    for (int n = 0; n < 3; ++n) {
        Record rater = respondent();
        // The form alone turns the self-view into a rating by others. Code and name stay the same,
        // so the three records still make one manager.
        rater.form = QStringLiteral("subordinate");
        raters << rater;
    }
    ReadBack back;
    writeAndRead(raters, &back);
    if (QTest::currentTestFailed())
        return;
    for (const QString &piece : {QStringLiteral("Самооценки нет: отчет показывает только оценки окружения."),
                                 QStringLiteral("Окружение (3)"), QStringLiteral("Подчиненные (3)")})
        QVERIFY2(back.text.contains(piece), qPrintable(piece + QLatin1String(" in:\n") + back.text));
    QVERIFY(!back.text.contains(QStringLiteral("Эффективность, самооценка")));
}

void FeedbackPdfTest::hostileRecord_keepsToItsLine_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<QString>("shown"); // empty where the text cannot be read back as typed

    Record megabyte = respondent();
    // Over a million letters without a space, so there is no place to break the line. The row
    // looks for the beginning of the name and leaves open where it is cut.
    megabyte.name = QStringLiteral("Петрова") + QString(1 << 20, QChar(u'ж'));
    Record emojiFlood = respondent();
    // Each emoji takes two UTF-16 units, so a cut made by counting units can fall inside a pair.
    emojiFlood.code = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(600000);
    Record emoji = respondent();
    emoji.name = QStringLiteral("Сидоров Н.К. ") + QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD")
        + QChar(0xD83D); // and half a pair left over
    Record override = respondent();
    // U+202E turns the text after it right to left. The row expects the code in its typed order,
    // so the override must have no effect on the page.
    override.code = QStringLiteral("\u202EКод-5");
    Record rightToLeft = respondent();
    rightToLeft.name = QStringLiteral("\u05E9\u05E8\u05D4 \u05DB\u05D4\u05DF \u202EОрлова");
    Record controls = respondent();
    // Breaks and the tab are expected back as spaces, and the two control characters, 0x01 and
    // escape, as one box each. What followed the escape, "[31m", stays as plain text.
    controls.name = QStringLiteral("Кузнецов\nА.\tБ.\r\nВ.\x01\x1b[31m\u2028конец");
    Record hours = respondent();
    // 3725 = 3600 + 2 * 60 + 5, hence 1 hour, 2 minutes and 5 seconds.
    hours.duration = 3725;
    Record noClock = respondent();
    // NaN stands for a missing reading, and the report falls back on the two times: 31 min 12.65
    // s, shown as 13 seconds.
    noClock.duration = std::nan("");

    QTest::newRow("megabyte name") << megabyte << QStringLiteral("Петроважжжжжжжж");
    QTest::newRow("megabyte of emoji in the code") << emojiFlood << QString();
    QTest::newRow("emoji and a broken pair") << emoji << QStringLiteral("Сидоров Н.К.");
    QTest::newRow("direction override") << override << QStringLiteral("Код-5");
    QTest::newRow("right-to-left name with an override") << rightToLeft << QStringLiteral("Орлова");
    QTest::newRow("line breaks and control characters") << controls << QStringLiteral("А. Б. В.□□[31m конец");
    QTest::newRow("over an hour") << hours << QStringLiteral("Длительность 1 ч 2 мин 5 с");
    QTest::newRow("no clock reading: finish minus start") << noClock << QStringLiteral("Длительность 31 мин 13 с");
}

void FeedbackPdfTest::hostileRecord_keepsToItsLine()
{
    QFETCH(Record, record);
    QFETCH(QString, shown);

    ReadBack back;
    writeAndRead({record}, &back);
    if (QTest::currentTestFailed())
        return;
    // An overlong field that wrapped instead of being cut would push the content onto further
    // pages.
    QCOMPARE(back.pages, 4);
    // The rest of the first page is still there and reads the right way round.
    for (const QString &piece : {QStringLiteral("Методика оценки управленческих навыков"),
                                 QStringLiteral("Длительность"), Resource::QuadrantNames[4]})
        QVERIFY2(back.text.contains(piece), qPrintable(back.text));
    if (!shown.isEmpty())
        QVERIFY2(back.text.contains(shown), qPrintable(back.text));
}

void FeedbackPdfTest::deviceNotWritable_fails_data()
{
    // The row names the state as a word, since the device itself has to live in the test function.
    QTest::addColumn<QString>("mode");

    QTest::newRow("no device") << QStringLiteral("null");
    QTest::newRow("not open") << QStringLiteral("closed");
    QTest::newRow("open for reading only") << QStringLiteral("read");
    QTest::newRow("disk full") << QStringLiteral("full");
}

void FeedbackPdfTest::deviceNotWritable_fails()
{
    QFETCH(QString, mode);

    // In the "closed" mode no branch below applies, and the buffer goes in unopened.
    QBuffer buffer;
    QFile full(QStringLiteral("/dev/full"));
    QIODevice *device = &buffer;
    if (mode == QLatin1String("null"))
        device = nullptr;
    else if (mode == QLatin1String("read"))
        QVERIFY(buffer.open(QIODevice::ReadOnly));
    else if (mode == QLatin1String("full")) {
        if (!full.exists())
            QSKIP("no /dev/full here");
        // Opening /dev/full succeeds and writing to it fails for want of space, so the error comes
        // up only once data is written or flushed.
        QVERIFY(full.open(QIODevice::WriteOnly));
        device = &full;
    }

    const QList<Record> records{respondent()};
    const QList<Feedback::Manager> managers = Feedback::managers(records);
    QString error;
    QVERIFY(!writeFeedbackPdf(managers.front(), {}, device, &error));
    // A false result has to come with a reason that can be shown to the user.
    QVERIFY(!error.isEmpty());
}

// Laying out text with fonts needs a GUI application object, which QTEST_MAIN creates when Qt Gui
// is linked.
QTEST_MAIN(FeedbackPdfTest)
#include "tst_feedbackpdf.moc"
