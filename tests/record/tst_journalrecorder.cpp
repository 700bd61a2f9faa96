// The record kept on the disk during a test: one file per test that nobody else can read, every
// line synced, and a folder that goes away or a disk that refuses a write never costing the
// test, only told at the end if the record could not be saved after all.

#include "durablefile.h"
#include "journal.h"
#include "journalrecorder.h"
#include "results.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

Journal::ReadResult readBack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Journal::read(file, QFileInfo(path).fileName());
}

// Items 1..last answered (item % 5) + 1 after one second each, item 2 first answered 1.
void answerItems(JournalRecorder &recorder, int first, int last)
{
    for (int item = first; item <= last; ++item) {
        if (item == 2)
            recorder.answerChosen(2, 1);
        recorder.answerChosen(item, quint8(item % 5 + 1));
        recorder.itemLeft(item, quint8(item % 5 + 1), 1.0);
    }
}

// The scores of the answers above.
QuadrantScoreSet scores()
{
    ResultTable table;
    for (int item = 1; item <= 87; ++item)
        table[item].answer = quint8(item % 5 + 1);
    return CalcQuadrantScores(table);
}

void checkWhole(const Journal::ReadResult &read)
{
    QVERIFY(read.record);
    QVERIFY2(read.problems.isEmpty(), qPrintable(read.problems.join(QLatin1Char('\n'))));
    QVERIFY(read.record->complete);
    for (int item = 1; item <= 87; ++item)
        QCOMPARE(read.record->answer(item), item % 5 + 1);
    QCOMPARE(read.record->scores, scores());
}

} // namespace

class JournalRecorderTest : public QObject
{
    Q_OBJECT
private slots:
    void aTestIsRecordedWholeAndSynced();
    void theHeaderNamesTheFormAndARaterNotAtAll_data();
    void theHeaderNamesTheFormAndARaterNotAtAll();
    void aNameAlreadyTakenIsNeverReplaced();
    void aFolderGoneBeforeTheFinishIsTold_data();
    void aFolderGoneBeforeTheFinishIsTold();
    void aFolderBackByTheFinishGetsTheWholeRecord();
};

void JournalRecorderTest::aTestIsRecordedWholeAndSynced()
{
    QTemporaryDir folder;
    JournalRecorder recorder(folder.path());
    std::atomic<std::uint64_t> synced{0};
    recorder.setSyncObserver([&](std::uint64_t bytes) { synced = bytes; });
    QVERIFY(recorder.filePath().isEmpty());

    recorder.testStarted(QStringLiteral("A-17"), QStringLiteral("Иванов И.И."));
    const QString path = recorder.filePath();
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(folder.path()).absolutePath());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(path) & (others | QFile::ReadOwner | QFile::WriteOwner),
             QFile::ReadOwner | QFile::WriteOwner);
    answerItems(recorder, 1, 87);
    recorder.testFinished(scores());
    QVERIFY(recorder.close());
    QVERIFY(recorder.failure().isEmpty());

    checkWhole(readBack(path));
    QCOMPARE(synced.load(), std::uint64_t(QFileInfo(path).size()));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

void JournalRecorderTest::theHeaderNamesTheFormAndARaterNotAtAll_data()
{
    QTest::addColumn<QString>("form");
    for (const char *form : Journal::Forms)
        QTest::newRow(form) << QString::fromLatin1(form);
}

// A rater's journal holds the rated manager's code and name and nothing that could name the
// rater: not the workstation's host name either, in the header or in the file name.
void JournalRecorderTest::theHeaderNamesTheFormAndARaterNotAtAll()
{
    QFETCH(QString, form);
    QTemporaryDir folder;
    JournalRecorder recorder(folder.path(), form);
    recorder.testStarted(QStringLiteral("M-3"), QStringLiteral("Петрова А.С."));
    answerItems(recorder, 1, 87);
    recorder.testFinished(scores());
    QVERIFY(recorder.close());

    const Journal::ReadResult read = readBack(recorder.filePath());
    checkWhole(read);
    QCOMPARE(read.record->form, form);
    QCOMPARE(read.record->code, QStringLiteral("M-3"));
    QCOMPARE(read.record->name, QStringLiteral("Петрова А.С."));
    const bool self = form == QLatin1String("self");
    const QString host = QSysInfo::machineHostName();
    QCOMPARE(read.record->host, self ? host : QString());
    if (!self && host.size() >= 4) { // a shorter name could be part of anything
        QFile file(recorder.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(host.toUtf8()));
        QVERIFY(!QFileInfo(file).fileName().contains(host));
    }
}

void JournalRecorderTest::aNameAlreadyTakenIsNeverReplaced()
{
    QTemporaryDir folder;
    QFile taken(folder.filePath(QStringLiteral("taken.jsonl")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("someone else's\n");
    taken.close();

    DurableFile::Error error;
    QVERIFY(!DurableFile::create(QDir::toNativeSeparators(folder.path()).toStdString(), "taken.jsonl", &error));
    QVERIFY(error.exists);
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("someone else's\n"));
}

void JournalRecorderTest::aFolderGoneBeforeTheFinishIsTold_data()
{
    QTest::addColumn<int>("removedAfter"); // items answered before the folder goes; 0 before the start
    QTest::addColumn<bool>("finished");
    QTest::newRow("before the test starts") << 0 << true;
    QTest::newRow("in the middle of the test") << 20 << true;
    QTest::newRow("in the middle, the window closed there") << 20 << false;
}

void JournalRecorderTest::aFolderGoneBeforeTheFinishIsTold()
{
    QFETCH(int, removedAfter);
    QFETCH(bool, finished);

    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("results"));
    QVERIFY(QDir().mkdir(folder));
    JournalRecorder recorder(folder);
    if (removedAfter == 0)
        QVERIFY(QDir(folder).removeRecursively());
    recorder.testStarted(QStringLiteral("A-17"), QStringLiteral("Иванов И.И."));
    answerItems(recorder, 1, removedAfter);
    if (removedAfter > 0)
        QVERIFY(QDir(folder).removeRecursively());
    answerItems(recorder, removedAfter + 1, finished ? 87 : removedAfter + 5); // the test goes on
    if (finished)
        recorder.testFinished(scores());

    QVERIFY(!recorder.close());
    QVERIFY2(recorder.failure().contains(QDir::toNativeSeparators(recorder.filePath())), qPrintable(recorder.failure()));
    QVERIFY(!QFileInfo::exists(folder));
}

void JournalRecorderTest::aFolderBackByTheFinishGetsTheWholeRecord()
{
    // A network share that drops out and comes back: the journal's file went with it.
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("results"));
    QVERIFY(QDir().mkdir(folder));
    JournalRecorder recorder(folder);
    recorder.testStarted(QStringLiteral("A-17"), QStringLiteral("Иванов И.И."));
    answerItems(recorder, 1, 30);
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkdir(folder));
    answerItems(recorder, 31, 87);
    recorder.testFinished(scores());
    QVERIFY2(recorder.close(), qPrintable(recorder.failure()));

    checkWhole(readBack(recorder.filePath()));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

QTEST_GUILESS_MAIN(JournalRecorderTest)
#include "tst_journalrecorder.moc"
