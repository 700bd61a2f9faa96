// File names made of what the operator typed: inside the folder, valid on every file system a
// shared folder may live on, bounded, and still telling whose test it is.

#include "recordname.h"

#include <QTest>

class RecordNameTest : public QObject
{
    Q_OBJECT
private slots:
    void aCodeBecomesASafeBoundedName_data();
    void aCodeBecomesASafeBoundedName();
};

void RecordNameTest::aCodeBecomesASafeBoundedName_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("part"); // what the name holds of the code

    QTest::newRow("plain") << "A-17" << "A-17";
    QTest::newRow("Cyrillic") << "Б-2 группа" << "Б-2_группа";
    QTest::newRow("climbing out") << "../../x" << "x";
    QTest::newRow("separators of both kinds") << "a/b\\c" << "a_b_c";
    QTest::newRow("a reserved device name") << "CON" << "CON"; // never at the start of the name
    QTest::newRow("a drive and a stream") << "C:x::$DATA" << "C_x_DATA";
    QTest::newRow("control characters") << QString::fromUtf16(u"a\u0000b\u0001\n\tc", 7) << "a_b_c";
    QTest::newRow("right-to-left marks") << QString::fromUtf16(u"\u202eA-17\u202c\u200f") << "A-17";
    QTest::newRow("emoji") << QString::fromUtf8("\xf0\x9f\x98\x80x\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb")
                           << "x";
    QTest::newRow("dots and blanks at the ends") << " .A-17. " << "A-17";
    QTest::newRow("decomposed letters composed") << QString::fromUtf16(u"\u0438\u0306") << QString(QChar(0x0439));
    QTest::newRow("nothing left") << "../.." << "";
    QTest::newRow("1 MB") << QString(1 << 20, QLatin1Char('x')) << QString(32, QLatin1Char('x'));
    QTest::newRow("1 MB, letters beyond 4-byte UTF-8")
        << QString::fromUtf8(QByteArray("\xf0\x9d\x90\x80").repeated(1 << 18))
        << QString::fromUtf8(QByteArray("\xf0\x9d\x90\x80").repeated(32));
}

void RecordNameTest::aCodeBecomesASafeBoundedName()
{
    QFETCH(QString, code);
    QFETCH(QString, part);

    const QDateTime started(QDate(2026, 12, 23), QTime(9, 5, 7));
    const QString name = recordFileName(started, code, QStringLiteral("ws-07.lab"), 0x3f9a2c);
    const QString expected = part.isEmpty() ? QStringLiteral("20261223-090507_ws-07_lab_003f9a2c.jsonl")
                                            : QStringLiteral("20261223-090507_%1_ws-07_lab_003f9a2c.jsonl").arg(part);
    QCOMPARE(name, expected);
    QVERIFY(name.toUtf8().size() <= 255); // the longest name most file systems take
}

QTEST_GUILESS_MAIN(RecordNameTest)
#include "tst_recordname.moc"
