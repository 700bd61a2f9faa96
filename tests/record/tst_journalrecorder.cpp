// The record kept on the disk during a test: one file per test that nobody else can read, every
// line synced, and a folder that goes away or a disk that refuses a write never costing the
// test, only told at the end if the record could not be saved after all.

#include "durablefile.h"
#include "forms.h"
#include "journal.h"
#include "journalrecorder.h"
#include "recordhelpers.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

// A file that cannot be opened gives a default result instead of a failure here, so it is the
// caller's checks on the record that tell a missing journal.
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
        // Item 2 is answered twice, so checkWhole() passes only if the later answer wins: 2 % 5 +
        // 1 = 3, not the 1 given first.
        if (item == 2)
            recorder.answerChosen(2, 1);
        // The formula keeps answers within 1..5 and is repeated in checkWhole(): item 5 gives 1,
        // item 87 gives 3. Change both together.
        recorder.answerChosen(item, quint8(item % 5 + 1));
        recorder.itemLeft(item, quint8(item % 5 + 1), 1.0);
    }
}

// Holds only for a recorder fed items 1 to 87 by answerItems() and finished with scoresOf(). A
// failed check returns from this helper alone: the test is marked as failed, but its caller runs
// on.
void checkWhole(const Journal::ReadResult &read)
{
    QVERIFY(read.record);
    QVERIFY2(read.problems.isEmpty(), qPrintable(read.problems.join(QLatin1Char('\n'))));
    QVERIFY(read.record->complete);
    for (int item = 1; item <= 87; ++item)
        QCOMPARE(read.record->answer(item), item % 5 + 1);
    QCOMPARE(read.record->scores, scoresOf());
}

} // namespace

// Hidden and system entries are listed too, so a temporary file left beside a journal is counted.
// Sorting by name lets the result be compared with a fixed list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const QString Code = QStringLiteral("A-17");
const QString Name = QStringLiteral("Иванов И.И.");

// Every test works in a temporary folder of its own, so the slots can run in any order. A slot
// ending in _data supplies the rows for the slot of the same name without the ending.
class JournalRecorderTest : public QObject
{
    Q_OBJECT
private slots:
    void aTestIsRecordedWholeAndSynced();
    void theHeaderNamesTheFormAndARaterNotAtAll_data();
    void theHeaderNamesTheFormAndARaterNotAtAll();
    void aNameAlreadyTakenIsNeverReplaced();
    void aFolderThatCannotTakeTheHeaderStopsTheStart();
    void aFolderGoneDuringTheTestKeepsTheRecordForTheOperator_data();
    void aFolderGoneDuringTheTestKeepsTheRecordForTheOperator();
    void aJournalDeletedDuringTheTestIsMadeAgainNeverOverAFile_data();
    void aJournalDeletedDuringTheTestIsMadeAgainNeverOverAFile();
    void aFolderRenamedDuringTheTestKeepsItsJournal();
};

void JournalRecorderTest::aTestIsRecordedWholeAndSynced()
{
    QTemporaryDir folder;
    JournalRecorder recorder(folder.path());
    // Atomic, so the observer may be called from another thread than the one that reads the value
    // here.
    std::atomic<std::uint64_t> synced{0};
    // The value is replaced, not added up: the comparison with the file's size below takes the
    // observer's argument as the running total of bytes synced.
    recorder.setSyncObserver([&](std::uint64_t bytes) { synced = bytes; });
    QVERIFY(recorder.filePath().isEmpty());

    // An empty string means the test has started; anything else is the message for the operator.
    QCOMPARE(recorder.testStarted(Code, Name), QString());
    const QString path = recorder.filePath();
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(folder.path()).absolutePath());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    // Qt also reports what the current user may do, in separate ReadUser and WriteUser flags. The
    // mask drops them, as they would make the comparison fail even on a file only its owner can
    // read and write.
    QCOMPARE(QFile::permissions(path) & (others | QFile::ReadOwner | QFile::WriteOwner),
             QFile::ReadOwner | QFile::WriteOwner);
    answerItems(recorder, 1, 87);
    recorder.testFinished(scoresOf());
    QVERIFY(recorder.close());
    QVERIFY(recorder.failure().isEmpty());

    checkWhole(readBack(path));
    // Compared only after close(), when no line is still on its way: equal numbers mean the last
    // line was synced as well.
    QCOMPARE(synced.load(), std::uint64_t(QFileInfo(path).size()));
    QCOMPARE(entries(folder.path()).size(), 1);
}

void JournalRecorderTest::theHeaderNamesTheFormAndARaterNotAtAll_data()
{
    QTest::addColumn<QString>("form");
    // The rows come from the program's own list of forms, so a form added there is tested without
    // a change here.
    for (const char *form : Resource::FormNames)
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
    recorder.testFinished(scoresOf());
    QVERIFY(recorder.close());

    const Journal::ReadResult read = readBack(recorder.filePath());
    checkWhole(read);
    QCOMPARE(read.record->form, form);
    QCOMPARE(read.record->code, QStringLiteral("M-3"));
    QCOMPARE(read.record->name, QStringLiteral("Петрова А.С."));
    const bool self = form == QLatin1String("self");
    const QString host = QSysInfo::machineHostName();
    // Only the self form records the workstation; for every other form the header's host must be
    // empty.
    QCOMPARE(read.record->host, self ? host : QString());
    if (!self && host.size() >= 4) { // a shorter name could be part of anything
        // The parsed record shows only the fields the reader knows, so the raw bytes are searched
        // as well, for the host name in any place.
        QFile file(recorder.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(host.toUtf8()));
        QVERIFY(!QFileInfo(file).fileName().contains(host));
    }
}

// Calls DurableFile::create() directly, because the name must be known beforehand for another file
// to hold it first.
void JournalRecorderTest::aNameAlreadyTakenIsNeverReplaced()
{
    QTemporaryDir folder;
    QFile taken(folder.filePath(QStringLiteral("taken.jsonl")));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("someone else's\n");
    taken.close();

    DurableFile::Error error;
    QVERIFY(!DurableFile::create(QDir::toNativeSeparators(folder.path()).toStdString(), "taken.jsonl", &error));
    // The flag tells a name already taken from other failures to create the file.
    QVERIFY(error.exists);
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("someone else's\n"));
}

// The header is written while the operator is at the entry screen: a folder gone by then is
// told there, and no test begins.
void JournalRecorderTest::aFolderThatCannotTakeTheHeaderStopsTheStart()
{
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("results"));
    QVERIFY(QDir().mkdir(folder));
    JournalRecorder recorder(folder);
    // The folder is removed after the recorder is made, so it is testStarted() that has to find it
    // missing, not the constructor.
    QVERIFY(QDir(folder).removeRecursively());
    const QString problem = recorder.testStarted(Code, Name);
    QVERIFY2(problem.contains(QDir::toNativeSeparators(folder)), qPrintable(problem));
    QVERIFY(recorder.filePath().isEmpty());
    answerItems(recorder, 1, 3); // nothing to record: no test under way
    // With no test begun there is no record to lose, so close() succeeds although the start
    // failed.
    QVERIFY(recorder.close());

    QVERIFY(QDir().mkdir(folder)); // the operator mends it and presses Enter again
    // The same recorder is used again: neither the failed start nor the close() after it may stop
    // a later test.
    QCOMPARE(recorder.testStarted(Code, Name), QString());
    answerItems(recorder, 1, 87);
    recorder.testFinished(scoresOf());
    QVERIFY(recorder.close());
    checkWhole(readBack(recorder.filePath()));
}

void JournalRecorderTest::aFolderGoneDuringTheTestKeepsTheRecordForTheOperator_data()
{
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("madeAgain"); // a folder made again under the name gets nothing
    QTest::newRow("removed, the test finished") << true << false;
    QTest::newRow("removed, the window closed in the middle") << false << false;
    QTest::newRow("removed and made again") << true << true;
}

// The folder vanishes after item 20 and the answers go on. Nothing is reported until close(),
// which returns false and leaves the journal's bytes in unsaved() for the operator.
void JournalRecorderTest::aFolderGoneDuringTheTestKeepsTheRecordForTheOperator()
{
    QFETCH(bool, finished);
    QFETCH(bool, madeAgain);

    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("results"));
    QVERIFY(QDir().mkdir(folder));
    JournalRecorder recorder(folder);
    QCOMPARE(recorder.testStarted(Code, Name), QString());
    answerItems(recorder, 1, 20);
    QVERIFY(QDir(folder).removeRecursively());
    if (madeAgain)
        QVERIFY(QDir().mkdir(folder));
    answerItems(recorder, 21, finished ? 87 : 25); // the test goes on
    if (finished)
        recorder.testFinished(scoresOf());

    QVERIFY(!recorder.close());
    // The path stays set after the loss, because the message has to name the file that could not
    // be saved.
    QVERIFY2(recorder.failure().contains(recorder.filePath()), qPrintable(recorder.failure()));
    QCOMPARE(recorder.unsaved().size(), 1);
    QCOMPARE(recorder.unsaved()[0].path, recorder.filePath());
    // The kept bytes must be the journal from its header on, not just the lines that missed the
    // disk: checkWhole() also looks for items 1 to 20, answered before the folder went.
    const Journal::ReadResult kept = readBytes(recorder.unsaved()[0].journal);
    if (finished) {
        checkWhole(kept);
    } else {
        QVERIFY(kept.record && !kept.record->complete);
        // Item 25 was answered after the folder had gone, so finding its answer (25 % 5 + 1 = 1)
        // shows that recording went on in memory.
        QCOMPARE(kept.record->answer(25), 25 % 5 + 1);
    }
    // The recorder must not make the folder again by itself: it exists only in the row where the
    // test made it.
    QCOMPARE(QFileInfo::exists(folder), madeAgain);
    if (madeAgain)
        QCOMPARE(entries(folder), QStringList());
}

void JournalRecorderTest::aJournalDeletedDuringTheTestIsMadeAgainNeverOverAFile_data()
{
    QTest::addColumn<bool>("planted"); // another file put under the journal's name
    QTest::newRow("deleted") << false;
    QTest::newRow("deleted, another file under its name") << true;
}

void JournalRecorderTest::aJournalDeletedDuringTheTestIsMadeAgainNeverOverAFile()
{
    QFETCH(bool, planted);

    QTemporaryDir folder;
    JournalRecorder recorder(folder.path());
    QCOMPARE(recorder.testStarted(Code, Name), QString());
    // Kept aside because filePath() may give another name once the journal has been made again.
    const QString first = recorder.filePath();
    answerItems(recorder, 1, 20);
    QVERIFY(QFile::remove(first));
    if (planted) {
        QFile other(first);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("someone else's\n");
    }
    answerItems(recorder, 21, 87);
    recorder.testFinished(scoresOf());
    QVERIFY2(recorder.close(), qPrintable(recorder.failure()));

    // One journal, whole, written by appending only: no file beside it.
    checkWhole(readBack(recorder.filePath()));
    // With its name free the journal comes back under it; with another file there it must take a
    // new name, and filePath() must follow.
    QCOMPARE(recorder.filePath() == first, !planted);
    // Two entries are the planted file and the new journal. A third would be something left over
    // from making the journal again.
    QCOMPARE(entries(folder.path()).size(), planted ? 2 : 1);
    if (planted) {
        QFile other(first);
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("someone else's\n"));
    }
}

void JournalRecorderTest::aFolderRenamedDuringTheTestKeepsItsJournal()
{
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("results"));
    const QString renamed = parent.filePath(QStringLiteral("renamed"));
    QVERIFY(QDir().mkdir(folder));
    JournalRecorder recorder(folder);
    QCOMPARE(recorder.testStarted(Code, Name), QString());
    const QString name = QFileInfo(recorder.filePath()).fileName();
    answerItems(recorder, 1, 20);
    QVERIFY(QDir().rename(folder, renamed));
    // This folder catches a recorder that goes back to the old path: anything written by that path
    // would land here, and the last check wants it empty.
    QVERIFY(QDir().mkdir(folder)); // another folder under the old name
    answerItems(recorder, 21, 87);
    recorder.testFinished(scoresOf());
    QVERIFY2(recorder.close(), qPrintable(recorder.failure()));

    // The journal is looked for under its unchanged file name in the renamed folder, since the
    // path the recorder was given now leads to the other one.
    checkWhole(readBack(QDir(renamed).filePath(name)));
    QCOMPARE(entries(renamed), QStringList{name});
    QCOMPARE(entries(folder), QStringList());
}

QTEST_GUILESS_MAIN(JournalRecorderTest)
#include "tst_journalrecorder.moc"
