// A test cut short and continued: found only for its own respondent, form and workstation,
// continued in the same file (appended to, never rewritten), and read back as one whole test
// with the times of the items left before the break unchanged; clear or sealed alike.

#include "journal.h"
#include "journalfolder.h"
#include "keypair.h"
#include "journalrecorder.h"
#include "recordhelpers.h"
#include "sealing.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

const QString Code = QStringLiteral("A-17"), Name = QStringLiteral("Иванов И.И.");

int answerOf(int item)
{
    return item * 3 % 5 + 1;
}

void leaveItems(JournalRecorder &recorder, int first, int last)
{
    for (int item = first; item <= last; ++item) {
        recorder.answerChosen(item, quint8(answerOf(item)));
        recorder.itemLeft(item, quint8(answerOf(item)), 1.0 + item / 100.0);
    }
}

void truncateBy(const QString &path, int bytes)
{
    QFile file(path);
    QVERIFY(file.resize(file.size() - bytes));
}

} // namespace

class ResumeTest : public QObject
{
    Q_OBJECT
private slots:
    void aTestCutShortGoesOnInTheSameFile_data();
    void aTestCutShortGoesOnInTheSameFile();
    void onlyTheRespondentsOwnSoundJournalIsOffered();
    void aJournalGoneOrFinishedSinceTheQuestionIsNotContinued();
};

void ResumeTest::aTestCutShortGoesOnInTheSameFile_data()
{
    QTest::addColumn<bool>("sealed");
    QTest::addColumn<int>("torn"); // bytes of the last line the crash took

    QTest::newRow("clear") << false << 0;
    QTest::newRow("clear, the last line torn") << false << 7;
    QTest::newRow("sealed") << true << 0;
    QTest::newRow("sealed, the last line torn") << true << 7;
}

void ResumeTest::aTestCutShortGoesOnInTheSameFile()
{
    QFETCH(bool, sealed);
    QFETCH(int, torn);
    KeyPair keys;
    const std::optional<Sealing::PublicKey> recipient = sealed ? std::optional(keys.publicKey()) : std::nullopt;
    QTemporaryDir folder;
    QString path;
    {
        JournalRecorder recorder(folder.path(), QStringLiteral("self"), recipient);
        recorder.testStarted(Code, Name);
        leaveItems(recorder, 1, 30);
        recorder.answerChosen(31, 2); // on screen, not left, when the program died
        path = recorder.filePath();
    } // ended without a finish, as a crash leaves it (a kill leaves the same lines)
    if (torn)
        truncateBy(path, torn); // the answer to item 31 half written
    const QByteArray before = readAll(path);

    JournalRecorder recorder(folder.path(), QStringLiteral("self"), recipient);
    const std::optional<UnfinishedTest> found = recorder.unfinishedTest(Code, Name);
    QVERIFY(found);
    QCOMPARE(found->itemsLeft, 30);
    QCOMPARE(found->answersKnown, !sealed);
    if (!sealed) {
        QCOMPARE(found->answers[29], quint8(answerOf(30)));
        QCOMPARE(found->seconds[29], 1.3);
    }
    QVERIFY(recorder.testResumed(Code, Name, *found));
    QCOMPARE(recorder.filePath(), path);
    leaveItems(recorder, 31, 87);
    // The window's scores; a sealed journal's finish carries none, its answers before the break unknown.
    ResultTable table;
    for (int item = 1; item <= 87; ++item)
        table[item].answer = quint8(answerOf(item));
    recorder.testFinished(CalcQuadrantScores(table));
    QVERIFY2(recorder.close(), qPrintable(recorder.failure()));

    // Appended to, never rewritten; one file (the sealed journal's resume file gone with the finish).
    QVERIFY(readAll(path).startsWith(before));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    const Sealing::SecretKey secret = keys.secretKey();
    const Journal::ReadResult read = readJournalFile(path, &secret);
    QVERIFY(read.record);
    QVERIFY2(read.problems.isEmpty(), qPrintable(read.problems.join(QLatin1Char('\n'))));
    QVERIFY(read.record->complete);
    QCOMPARE(read.record->scores, CalcQuadrantScores(table));
    for (int item = 1; item <= 87; ++item) {
        QCOMPARE(read.record->answer(item), answerOf(item));
        QCOMPARE(read.record->secondsOn(item), 1.0 + item / 100.0);
    }
    QCOMPARE(read.record->resumes.size(), 1);
    QCOMPARE(read.record->resumes[0].item, 31);
    QVERIFY(read.record->resumes[0].breakSeconds >= 0);
    // And no longer offered.
    QVERIFY(!JournalRecorder(folder.path(), QStringLiteral("self"), recipient).unfinishedTest(Code, Name));
}

void ResumeTest::onlyTheRespondentsOwnSoundJournalIsOffered()
{
    KeyPair keys, otherKeys;
    QTemporaryDir folder;
    const QString host = QSysInfo::machineHostName();
    const QString started = QStringLiteral("2026-12-23T10:15:00.250+03:00");
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    QByteArray left;
    for (int item = 1; item <= 10; ++item)
        left += Journal::itemLine(item, 3, 1.0);
    // Another workstation's, another form's, a damaged one: none of them is continued.
    write(QStringLiteral("20261223-101500_A-17_%1_00000001.jsonl").arg(QStringLiteral("ws-99")),
          Journal::headerLine(Code, Name, QStringLiteral("ws-99"), started) + left);
    write(QStringLiteral("20261223-101500_A-17_%1_00000002.jsonl").arg(host),
          Journal::headerLine(Code, Name, host, started, QStringLiteral("peer")) + left);
    write(QStringLiteral("20261223-101500_A-17_%1_00000003.jsonl").arg(host),
          Journal::headerLine(Code, Name, host, started) + left + "{\"type\":\"item\",\"item\":99}\n");
    JournalRecorder clear(folder.path());
    QVERIFY(!clear.unfinishedTest(Code, Name));
    QVERIFY(!clear.unfinishedTest(QStringLiteral("A-18"), Name));

    // A sealed one: for its own code and name only, and only by a recorder sealing to its key.
    {
        JournalRecorder sealed(folder.path(), QStringLiteral("self"), keys.publicKey());
        sealed.testStarted(Code, Name);
        leaveItems(sealed, 1, 12);
    }
    const QStringList sidecars = QDir(folder.path()).entryList({QStringLiteral("*.resume")});
    QCOMPARE(sidecars.size(), 1);
    const QByteArray sidecar = readAll(folder.filePath(sidecars[0]));
    for (const QByteArray &clearText : {Code.toUtf8(), Name.toUtf8(), QByteArray("Иванов")})
        QVERIFY(!sidecar.contains(clearText));
    QCOMPARE(JournalRecorder(folder.path(), QStringLiteral("self"), keys.publicKey()).unfinishedTest(Code, Name)->itemsLeft, 12);
    QVERIFY(!JournalRecorder(folder.path(), QStringLiteral("self"), keys.publicKey()).unfinishedTest(Code, QStringLiteral("Иванов И.")));
    QVERIFY(!JournalRecorder(folder.path(), QStringLiteral("self"), otherKeys.publicKey()).unfinishedTest(Code, Name));
    QVERIFY(!clear.unfinishedTest(Code, Name)); // nor continued in the clear
}

void ResumeTest::aJournalGoneOrFinishedSinceTheQuestionIsNotContinued()
{
    QTemporaryDir folder;
    QString path;
    {
        JournalRecorder recorder(folder.path());
        recorder.testStarted(Code, Name);
        leaveItems(recorder, 1, 5);
        path = recorder.filePath();
    }
    JournalRecorder recorder(folder.path());
    const std::optional<UnfinishedTest> found = recorder.unfinishedTest(Code, Name);
    QVERIFY(found);
    {
        // Another program on the workstation went on with it meanwhile.
        JournalRecorder other(folder.path());
        QVERIFY(other.testResumed(Code, Name, *other.unfinishedTest(Code, Name)));
        leaveItems(other, 6, 7);
    }
    QVERIFY(!recorder.testResumed(Code, Name, *found));
    QVERIFY(QFile::remove(path));
    QVERIFY(!recorder.unfinishedTest(Code, Name));
    QVERIFY(recorder.close());
}

QTEST_GUILESS_MAIN(ResumeTest)
#include "tst_resume.moc"
