// The report of a folder of records: every record in the table, cell by cell, a profile for each
// finished test, damaged or planted files named and passed over, and nothing written anywhere
// but the report's folder.

#include "journal.h"
#include "keypair.h"
#include "recordhelpers.h"
#include "report.h"
#include "reportfixture.h"
#include "sealing.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The scores of the journals below, as the table shows them.
QStringList scoreCells()
{
    QStringList cells;
    for (const double score : scoresOf())
        cells << QString::number(score, 'f', 2);
    return cells;
}

QByteArray journal(const QString &code, const QString &name, int lastItem, bool finished)
{
    QByteArray lines = Journal::headerLine(code, name, QStringLiteral("ws-07"),
                                           QStringLiteral("2026-12-23T10:15:00.250+03:00"));
    for (int item = 1; item <= lastItem; ++item) {
        lines += Journal::answerLine(item, item % 5 + 1);
        lines += Journal::itemLine(item, item % 5 + 1, 2.5);
    }
    if (finished)
        lines += Journal::finishLine(QStringLiteral("2026-12-23T10:45:00.000+03:00"), 1799.75, scoresOf());
    return lines;
}

// RFC 4180 rows: quoted cells may hold commas, quotes and line breaks.
QList<QStringList> parseCsv(const QByteArray &bytes)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    const QString text = QString::fromUtf8(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                cell += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                cell += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << cell;
            cell.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    return rows;
}

} // namespace

class ReportTest : public QObject
{
    Q_OBJECT
private slots:
    void aFolderOfRecordsGivesTheTableAndTheProfiles();
    void fixtureFolder_givesEveryOutput();
    void dates_limitEveryOutput();
    void aWriteCutShortIsReadAndHiddenEntriesAreNamed();
    void sealedRecordsAreReadWithTheKeyAndNamedWithoutIt();
};

void ReportTest::aFolderOfRecordsGivesTheTableAndTheProfiles()
{
    QTemporaryDir top;
    const QDir in(top.filePath(QStringLiteral("in"))), out(top.filePath(QStringLiteral("out")));
    QVERIFY(QDir().mkpath(in.path()) && QDir().mkpath(out.path()));

    const QString longName = QString(1 << 20, QChar(0x0416)) + QStringLiteral("\r\n\"\u202e");
    writeFile(in.filePath("20261223-101500_A-17_ws-07_00000001.jsonl"),
              journal(QStringLiteral("A-17"), QStringLiteral("Иванов И.И."), 87, true));
    writeFile(in.filePath("20261223-111500_x_ws-07_00000002.jsonl"),
              journal(QStringLiteral("=HYPERLINK(\"http://x\")"), longName, 87, true));
    // Killed on item 40, in the middle of its line.
    writeFile(in.filePath("20261223-121500_B-3_ws-07_00000003.jsonl"),
              journal(QStringLiteral("B-3"), QStringLiteral("+1-2"), 39, false) + Journal::answerLine(40, 2)
                  + Journal::itemLine(40, 2, 1.0).left(10));
    // Damaged: garbage, a line that is no journal's in the middle, a link to a record elsewhere.
    writeFile(in.filePath("garbage.jsonl"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    writeFile(in.filePath("20261223-131500_C_ws-07_00000004.jsonl"),
              journal(QStringLiteral("C"), QStringLiteral("C"), 10, false) + "{\"type\":\"item\",\"item\":99}\n"
                  + Journal::itemLine(11, 1, 1.0));
    writeFile(top.filePath("elsewhere.jsonl"), journal(QStringLiteral("D"), QStringLiteral("D"), 87, true));
    QVERIFY(QFile::link(top.filePath("elsewhere.jsonl"), in.filePath("linked.jsonl")));
    writeFile(in.filePath("notes.txt"), "not a journal, not looked at");
    // The report's folder holds an old table and a link planted where a profile will go.
    writeFile(out.filePath("results.csv"), "old");
    writeFile(top.filePath("victim"), "untouched");
    QVERIFY(QFile::link(top.filePath("victim"), out.filePath("feedback_A-17.pdf")));

    const ReportOutcome outcome = makeReport(in.path(), out.path());
    QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
    QCOMPARE(outcome.complete, 2);
    QCOMPARE(outcome.incomplete, 2);
    QCOMPARE(outcome.skipped, 2);
    const QString warnings = outcome.warnings.join(QLatin1Char('\n'));
    QCOMPARE(outcome.warnings.size(), 3);
    for (const char *file : {"garbage.jsonl", "linked.jsonl", "20261223-131500_C_ws-07_00000004.jsonl: line 22"})
        QVERIFY2(warnings.contains(QLatin1String(file)), qPrintable(warnings));

    // Only the report's files, written whole; the planted link replaced, its target untouched.
    const QStringList made = out.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name);
    QCOMPARE(made.size(), 6);
    for (const char *file : {"codebook.csv", "feedback_A-17.pdf", "group.pdf", "results.csv", "results.xlsx"})
        QVERIFY2(made.contains(QLatin1String(file)), qPrintable(made.join(' ')));
    QCOMPARE(made.filter(QStringLiteral("feedback_")).size(), 2);
    QFile victim(top.filePath("victim"));
    QVERIFY(victim.open(QIODevice::ReadOnly));
    QCOMPARE(victim.readAll(), QByteArray("untouched"));
    QVERIFY(!QFileInfo(out.filePath("feedback_A-17.pdf")).isSymLink());
    QCOMPARE(QDir(top.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2); // elsewhere, victim

    QFile table(out.filePath("results.csv"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QByteArray bytes = table.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const QList<QStringList> rows = parseCsv(bytes.mid(3));
    QCOMPARE(rows.size(), 5);
    for (const QStringList &row : rows)
        QCOMPARE(row.size(), 11 + 87 + 87 + 7);
    const auto cells = [&](int row, int from, int count) { return rows[row].mid(from, count); };
    QCOMPARE(cells(1, 0, 11), (QStringList{"20261223-101500_A-17_ws-07_00000001.jsonl", "complete", "self", "A-17",
                                           "Иванов И.И.", "2026-12-23T10:15:00.250+03:00",
                                           "2026-12-23T10:45:00.000+03:00"} + scoreCells()));
    QCOMPARE(cells(2, 1, 4), (QStringList{"complete", "self", "'=HYPERLINK(\"http://x\")", longName}));
    QCOMPARE(cells(3, 0, 11), (QStringList{"20261223-121500_B-3_ws-07_00000003.jsonl", "incomplete", "self", "B-3", "'+1-2",
                                           "2026-12-23T10:15:00.250+03:00", "", "", "", "", ""}));
    QCOMPARE(cells(4, 1, 4), (QStringList{"incomplete", "self", "C", "C"}));
    for (int item = 1; item <= 87; ++item) {
        const QString answer = QString::number(item % 5 + 1);
        QCOMPARE(rows[1][10 + item], answer);
        QCOMPARE(rows[1][97 + item], QStringLiteral("2.500"));
        // The killed test: items 1..39 left, item 40 answered on screen, nothing after it.
        QCOMPARE(rows[3][10 + item], item <= 39 ? answer : item == 40 ? QStringLiteral("2") : QString());
        QCOMPARE(rows[3][97 + item], item <= 39 ? QStringLiteral("2.500") : QString());
        // The damaged one, as far as it was sound.
        QCOMPARE(rows[4][10 + item], item <= 10 ? answer : QString());
    }
}

namespace {

QString pdfText(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    // Lines as the page breaks them, joined: a sentence is found whatever its line breaks.
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

} // namespace

void ReportTest::fixtureFolder_givesEveryOutput()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QFAIL("pdftotext is needed to read the PDFs back: install poppler-utils");
    QTemporaryDir top;
    const QDir in(top.filePath(QStringLiteral("in"))), out(top.filePath(QStringLiteral("out")));
    QVERIFY(QDir().mkpath(in.path()) && QDir().mkpath(out.path()));
    QVERIFY(Fixture::writeFolder(in));

    const ReportOutcome outcome = makeReport(in.path(), out.path());
    QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
    QVERIFY2(outcome.warnings.isEmpty(), qPrintable(outcome.warnings.join('\n')));
    QCOMPARE(outcome.complete, 20);
    QCOMPARE(outcome.incomplete, 1);
    QStringList expected{QStringLiteral("codebook.csv"), QStringLiteral("feedback_0018.pdf")};
    for (const int n : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12})
        expected << QStringLiteral("feedback_G-%1.pdf").arg(n, 2, 10, QLatin1Char('0'));
    expected << QStringLiteral("feedback_M-01.pdf") << QStringLiteral("group.pdf") << QStringLiteral("results.csv")
             << QStringLiteral("results.xlsx");
    QCOMPARE(outcome.written, expected);
    // Nothing else is left in the folder: the spreadsheet's working folder is gone.
    QCOMPARE(out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), expected);

    // The table: every record, the new columns at the end.
    const QList<QStringList> rows = parseCsv(readAll(out.filePath(QStringLiteral("results.csv"))).mid(3));
    QCOMPARE(rows.size(), 22);
    QCOMPARE(rows[0].mid(185), (QStringList{"manager", "host", "duration", "resumes", "hurried", "longest_run",
                                            "cautions"}));
    for (const QStringList &row : rows) {
        QCOMPARE(row.size(), 192);
        if (row[2] == QLatin1String("G-01"))
            QCOMPARE(row.mid(185), (QStringList{"G-01", "ws-07", "870.000", "0", "87", "13", "слишком быстро"}));
        if (row[0] == QLatin1String("20261201-12_M-01_subordinate.jsonl"))
            QCOMPARE(row.mid(2, 2) + row.mid(185, 2), (QStringList{"subordinate", "M-01", "M-01", "ws-07"}));
    }
    const QList<QStringList> codebook = parseCsv(readAll(out.filePath(QStringLiteral("codebook.csv"))).mid(3));
    QCOMPARE(codebook.size(), 1 + 192 + 7);
    QCOMPARE(codebook[12].mid(0, 2), (QStringList{"Тесты", "a1"}));

    // The spreadsheet read back by openpyxl and by LibreOffice Calc in a Russian locale.
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(QIRNWOSK_TEST_SOURCE_DIR "/readback_xlsx.py"), out.filePath(QStringLiteral("results.xlsx")),
                 top.path()});
    QVERIFY(check.waitForFinished(180000));
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, check.readAll().constData());

    // The manager's feedback: self, all six others and the three subordinates; the two peers
    // (and the one superior, who would give them away) nowhere on their own.
    const QString feedback = pdfText(out.filePath(QStringLiteral("feedback_M-01.pdf")));
    for (const char *piece : {"Соколова Анна Викторовна", "Окружение (6)", "Подчиненные (3)", "93,8", "68,9", "76,0",
                              "Коллеги: 2 анкеты, меньше 3", "Руководители: 1 анкета",
                              "самооценка — 1, подчиненные — 3, коллеги — 2, руководители — 1",
                              "Управление бригадами (важность 5,0, эффективность 2,0)",
                              "Управление координацией (важность 4,0, эффективность 2,0)",
                              "перерывов: 1", "Иерархические элементы: пункты 4, 10, 11, 16, 17, 19, 34"})
        QVERIFY2(feedback.contains(QString::fromUtf8(piece)), piece);
    // Peers' own scores 34,7 / 40,0 / 80,0 / 90,0 and the superior's 62,7 / 20,0.
    for (const char *peerOnly : {"Коллеги (", "Руководители (", "34,7", "90,0", "62,7", "20,0"})
        QVERIFY2(!feedback.contains(QString::fromUtf8(peerOnly)), peerOnly);

    const QString retest = pdfText(out.filePath(QStringLiteral("feedback_G-05.pdf")));
    QVERIFY(retest.contains(QStringLiteral("Тестов самооценки: 2 (25.11.2026 09:00, 02.12.2026 12:00); в отчете "
                                           "использован последний, от 02.12.2026 12:00.")));
    QVERIFY(retest.contains(QStringLiteral("Оценок окружения нет")));

    const QString group = pdfText(out.filePath(QStringLiteral("group.pdf")));
    for (const char *piece : {"Респондентов: 13. Даты тестов: 01.12.2026 – 02.12.2026.", "более ранних тестов не учтено: 1",
                              "Альфа Кронбаха", "пункт 4: 1,00", "=СУММ(A1:A2)", "63,1", "28,1"})
        QVERIFY2(group.contains(QString::fromUtf8(piece)), piece);
    QVERIFY(!group.contains(QStringLiteral("G-13")));
}

void ReportTest::dates_limitEveryOutput()
{
    QTemporaryDir top;
    const QDir in(top.filePath(QStringLiteral("in"))), out(top.filePath(QStringLiteral("out")));
    QVERIFY(QDir().mkpath(in.path()) && QDir().mkpath(out.path()));
    QVERIFY(Fixture::writeFolder(in));

    ReportOptions options;
    options.from = QDate(2026, 12, 2);
    options.to = QDate(2026, 12, 2);
    const ReportOutcome outcome = makeReport(in.path(), out.path(), nullptr, options);
    QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
    // M-01's seven tests on the 1st, G-05's first on 25 November and G-13 on the 3rd are out.
    QCOMPARE(outcome.outsideDates, 9);
    QCOMPARE(outcome.complete, 12);
    QCOMPARE(outcome.incomplete, 0);
    QVERIFY(!outcome.written.contains(QStringLiteral("feedback_M-01.pdf")));
    QCOMPARE(outcome.written.filter(QStringLiteral("feedback_")).size(), 12);
    QCOMPARE(parseCsv(readAll(out.filePath(QStringLiteral("results.csv"))).mid(3)).size(), 13);
}

// An earlier version rewrote a journal whole at the finish through a hidden file beside it; a
// kill before the rename left the record there alone, or fuller than the journal.
void ReportTest::aWriteCutShortIsReadAndHiddenEntriesAreNamed()
{
    QTemporaryDir top;
    const QDir in(top.filePath(QStringLiteral("in"))), out(top.filePath(QStringLiteral("out")));
    QVERIFY(QDir().mkpath(in.path()) && QDir().mkpath(out.path()));
    const QByteArray whole = journal(QStringLiteral("A-17"), QStringLiteral("Иванов И.И."), 87, true);
    writeFile(in.filePath(".a.jsonl.4711-0.tmp"), whole); // the journal itself deleted
    writeFile(in.filePath("b.jsonl"), journal(QStringLiteral("A-17"), QStringLiteral("Иванов И.И."), 20, false));
    writeFile(in.filePath(".b.jsonl.4711-0.tmp"), whole);
    writeFile(in.filePath("c.jsonl"), whole);
    writeFile(in.filePath(".c.jsonl.4711-1.tmp"), whole.left(whole.size() / 2)); // killed while writing it
    writeFile(in.filePath(".hidden.jsonl"), whole);
    QVERIFY(QDir().mkdir(in.filePath(".cache")));

    const ReportOutcome outcome = makeReport(in.path(), out.path());
    QVERIFY2(outcome.errors.isEmpty(), qPrintable(outcome.errors.join('\n')));
    QCOMPARE(outcome.complete, 3);
    QCOMPARE(outcome.incomplete, 0);
    QCOMPARE(outcome.skipped, 4); // b.jsonl and .c's copy, each less whole; .hidden.jsonl; .cache
    const QString warnings = outcome.warnings.join(QLatin1Char('\n'));
    for (const char *file : {".a.jsonl.4711-0.tmp: the copy of a.jsonl", ".b.jsonl.4711-0.tmp: the copy of b.jsonl",
                             "b.jsonl: a less whole copy of b.jsonl", ".c.jsonl.4711-1.tmp: a less whole copy of c.jsonl",
                             ".hidden.jsonl: a hidden name", ".cache: a hidden name"})
        QVERIFY2(warnings.contains(QLatin1String(file)), qPrintable(warnings));

    // Each record under its journal's name, and the report's files for their owner alone.
    const QStringList made = out.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QCOMPARE(made, (QStringList{"codebook.csv", "feedback_A-17.pdf", "group.pdf", "results.csv", "results.xlsx"}));
    const QList<QStringList> rows = parseCsv(readAll(out.filePath("results.csv")).mid(3));
    QCOMPARE(rows.size(), 4);
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(rows[row].mid(0, 2), (QStringList{QStringLiteral("%1.jsonl").arg(QChar('a' + row - 1)), "complete"}));
    const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                   | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                   | QFile::ExeOther;
    for (const QString &file : made)
        QCOMPARE(QFile::permissions(out.filePath(file)) & all, QFile::ReadOwner | QFile::WriteOwner);
}

void ReportTest::sealedRecordsAreReadWithTheKeyAndNamedWithoutIt()
{
    QTemporaryDir top;
    const KeyPair keys;
    const Sealing::PublicKey recipient = keys.publicKey();
    const Sealing::SecretKey secret = keys.secretKey();
    const QDir in(top.filePath(QStringLiteral("in"))), out(top.filePath(QStringLiteral("out")));
    QVERIFY(QDir().mkpath(in.path()) && QDir().mkpath(out.path()));

    const QByteArray clear = journal(QStringLiteral("A-17"), QStringLiteral("Иванов И.И."), 87, true);
    QByteArray sealed = Sealing::sealedHeaderLine(recipient);
    for (const QByteArray &line : clear.split('\n'))
        if (!line.isEmpty())
            sealed += Sealing::sealLine(recipient, line + '\n');
    writeFile(in.filePath("20261223-101500_ws-07_00000001.sealed"), sealed);

    // Without the key the sealed record is counted and named, and the report says it opened nothing.
    ReportOutcome outcome = makeReport(in.path(), out.path());
    QCOMPARE(outcome.sealed, 1);
    QCOMPARE(outcome.complete + outcome.incomplete + outcome.skipped, 0);
    QVERIFY(outcome.warnings.join('\n').contains(QLatin1String("20261223-101500_ws-07_00000001.sealed")));

    // With it, the same row as the clear journal of the same test, but for the file's name.
    writeFile(in.filePath("20261223-101500_A-17_ws-07_00000002.jsonl"), clear);
    outcome = makeReport(in.path(), out.path(), &secret);
    QCOMPARE(outcome.complete, 2);
    QCOMPARE(outcome.sealed, 0);
    QFile table(out.filePath("results.csv"));
    QVERIFY(table.open(QIODevice::ReadOnly));
    const QList<QStringList> rows = parseCsv(table.readAll().mid(3));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1].mid(1), rows[2].mid(1));
    QCOMPARE(rows[1][rows[0].indexOf(QStringLiteral("code"))], QStringLiteral("A-17"));
}

QTEST_MAIN(ReportTest)
#include "tst_report.moc"
