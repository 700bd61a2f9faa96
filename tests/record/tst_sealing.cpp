// Sealed journals: a key pair made once and never replaced, key files told apart, and a journal
// sealed line by line that shows nothing of the respondent, opens with its own secret key only
// and reads back exactly as the clear journal of the same test.

#include "journal.h"
#include "journalfolder.h"
#include "keypair.h"
#include "journalrecorder.h"
#include "recordhelpers.h"
#include "sealing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One test through a recorder: items 1..last, answer (item * 3) % 5 + 1, item 4 changed once.
QString recordTest(const QString &folder, std::optional<Sealing::PublicKey> recipient, int last)
{
    JournalRecorder recorder(folder, QStringLiteral("self"), std::move(recipient));
    recorder.testStarted(QStringLiteral("A-17"), QStringLiteral("Иванов И.И."));
    ResultTable table;
    for (int item = 1; item <= last; ++item) {
        table[item].answer = quint8(item * 3 % 5 + 1);
        if (item == 4)
            recorder.answerChosen(4, 2);
        recorder.answerChosen(item, quint8(item * 3 % 5 + 1));
        recorder.itemLeft(item, quint8(item * 3 % 5 + 1), 1.5);
    }
    if (last == 87)
        recorder.testFinished(CalcQuadrantScores(table));
    recorder.close();
    return recorder.filePath();
}

} // namespace

class SealingTest : public QObject
{
    Q_OBJECT
private slots:
    void aKeyPairIsMadeOnceAndOwnerOnly();
    void aFileThatIsNotTheKeyAskedForIsRefused_data();
    void aFileThatIsNotTheKeyAskedForIsRefused();
    void aSealedJournalShowsNothingAndOpensAsTheClearOne();
    void aSealedJournalOpensWithItsOwnKeyOnly();
    void aTornSealedLineIsPassedOver();
};

void SealingTest::aKeyPairIsMadeOnceAndOwnerOnly()
{
    KeyPair keys;
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    QCOMPARE(QFile::permissions(keys.secret) & others, QFile::Permissions());
    QCOMPARE(keys.secretKey().publicKey().bytes, keys.publicKey().bytes);
    QCOMPARE(keys.publicKey().fingerprint().size(), 19); // four groups of four

    // Never replaced, neither half: what was sealed to the old key would be lost.
    const QByteArray secret = readAll(keys.secret), pub = readAll(keys.pub);
    QVERIFY(Sealing::makeKeyPair(keys.secret).contains(QDir::toNativeSeparators(keys.secret)));
    QFile::remove(keys.secret);
    QVERIFY(!Sealing::makeKeyPair(keys.secret).isEmpty());
    QVERIFY(!QFile::exists(keys.secret));
    QCOMPARE(readAll(keys.pub), pub);
    QVERIFY(secret != pub);
}

void SealingTest::aFileThatIsNotTheKeyAskedForIsRefused_data()
{
    QTest::addColumn<QString>("file"); // "secret", "pub", or content written to a file of its own
    QTest::addColumn<bool>("asSecret");
    QTest::addColumn<QString>("told"); // a part of the reason, beside the file's name

    QTest::newRow("the secret key as the recipient") << "secret" << false << ".pub";
    QTest::newRow("the public key to open with") << "pub" << true << ".pub";
    QTest::newRow("missing") << "" << false << "";
    QTest::newRow("a folder") << "/" << true << "";
    QTest::newRow("some other text") << "hello\nworld\n" << false << "QIRN-WOSK";
    QTest::newRow("an empty file") << "\n" << true << "QIRN-WOSK";
    QTest::newRow("a key cut short") << "QIRN-WOSK public key 1\nffz9j39je79PhIFrlV5VG\n" << false << "";
    QTest::newRow("a key not in base64") << "QIRN-WOSK secret key 1\n*****\n" << true << "";
    QTest::newRow("a key file of a later kind") << "QIRN-WOSK public key 2\nAAAA\n" << false << "QIRN-WOSK";
}

void SealingTest::aFileThatIsNotTheKeyAskedForIsRefused()
{
    QFETCH(QString, file);
    QFETCH(bool, asSecret);
    QFETCH(QString, told);
    KeyPair keys;
    QString path = keys.folder.filePath(QStringLiteral("other"));
    if (file == QLatin1String("secret"))
        path = keys.secret;
    else if (file == QLatin1String("pub"))
        path = keys.pub;
    else if (file == QLatin1String("/"))
        path = keys.folder.path();
    else if (!file.isEmpty())
        writeFile(path, file.toUtf8());

    QString problem;
    const bool read = asSecret ? Sealing::readSecretKey(path, &problem).has_value()
                               : Sealing::readPublicKey(path, &problem).has_value();
    QVERIFY(!read);
    QVERIFY2(problem.contains(QDir::toNativeSeparators(path)), qPrintable(problem));
    QVERIFY2(problem.contains(told), qPrintable(problem));
    // A secret key is never repeated in a message about it.
    QVERIFY(!problem.contains(QString::fromLatin1(readAll(keys.secret).split('\n').value(1))));
}

void SealingTest::aSealedJournalShowsNothingAndOpensAsTheClearOne()
{
    KeyPair keys;
    QTemporaryDir clearFolder, sealedFolder;
    const QString clearPath = recordTest(clearFolder.path(), std::nullopt, 87);
    const QString sealedPath = recordTest(sealedFolder.path(), keys.publicKey(), 87);

    const QString name = QFileInfo(sealedPath).fileName();
    QVERIFY2(name.endsWith(QLatin1String(Sealing::SealedSuffix)) && !name.contains(QLatin1String("A-17")),
             qPrintable(name));
    const QByteArray bytes = readAll(sealedPath);
    for (const QByteArray &clear : {QByteArray("A-17"), QStringLiteral("Иванов").toUtf8(), QByteArray("\\u0418"),
                                    QByteArray("answer"), QByteArray("1.5"),
                                    QByteArray("qirnwosk-journal\"")})
        QVERIFY2(!bytes.contains(clear), clear.constData());
    // Every line but the clear first one is a box of its own, of a whole number of blocks.
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    QCOMPARE(lines.size(), readAll(clearPath).trimmed().split('\n').size() + 1);
    QVERIFY(Sealing::isSealedHeader(lines[0]));

    Sealing::Opened::Kind kind;
    const Sealing::SecretKey secret = keys.secretKey();
    const Journal::ReadResult sealed = readJournalFile(sealedPath, &secret, &kind);
    QCOMPARE(kind, Sealing::Opened::Sealed);
    const Journal::ReadResult clear = readJournalFile(clearPath, &secret, &kind);
    QCOMPARE(kind, Sealing::Opened::Clear);
    QVERIFY(sealed.record && clear.record);
    QVERIFY2(sealed.problems.isEmpty(), qPrintable(sealed.problems.join(QLatin1Char('\n'))));
    QCOMPARE(sealed.record->code, QStringLiteral("A-17"));
    QCOMPARE(sealed.record->name, QStringLiteral("Иванов И.И."));
    QCOMPARE(sealed.record->answers, clear.record->answers);
    QCOMPARE(sealed.record->seconds, clear.record->seconds);
    QCOMPARE(sealed.record->scores, clear.record->scores);
    QVERIFY(sealed.record->complete);
}

void SealingTest::aSealedJournalOpensWithItsOwnKeyOnly()
{
    KeyPair keys, others;
    QTemporaryDir folder;
    const QString path = recordTest(folder.path(), keys.publicKey(), 30);
    Sealing::Opened::Kind kind;
    QVERIFY(!readJournalFile(path, nullptr, &kind).record);
    QCOMPARE(kind, Sealing::Opened::NoKey);
    const Sealing::SecretKey other = others.secretKey();
    QVERIFY(!readJournalFile(path, &other, &kind).record);
    QCOMPARE(kind, Sealing::Opened::OtherKey);
}

void SealingTest::aTornSealedLineIsPassedOver()
{
    KeyPair keys;
    QTemporaryDir folder;
    const QString path = recordTest(folder.path(), keys.publicKey(), 30);
    QByteArray bytes = readAll(path);
    bytes.chop(20); // the last line, torn by a crash as it was written
    writeFile(path, bytes);

    Sealing::Opened::Kind kind;
    const Sealing::SecretKey secret = keys.secretKey();
    const Journal::ReadResult read = readJournalFile(path, &secret, &kind);
    QVERIFY(read.record);
    QVERIFY2(read.problems.isEmpty(), qPrintable(read.problems.join(QLatin1Char('\n'))));
    QCOMPARE(read.record->answer(30), 30 * 3 % 5 + 1); // the answer line stands
    QVERIFY(std::isnan(read.record->secondsOn(30))); // the item line was the torn one
    QCOMPARE(read.record->secondsOn(29), 1.5);

    // A line damaged in the middle of the file stops the reading there, and says so.
    QList<QByteArray> lines = readAll(path).split('\n');
    lines[5][10] = lines[5][10] == 'A' ? 'B' : 'A';
    writeFile(path, lines.join('\n'));
    const Journal::ReadResult damaged = readJournalFile(path, &secret, &kind);
    QVERIFY(damaged.record);
    QCOMPARE(damaged.problems.size(), 1);
}

QTEST_GUILESS_MAIN(SealingTest)
#include "tst_sealing.moc"
