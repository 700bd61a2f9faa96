// The respondent's code and name fields under hostile input: huge texts, control characters,
// right-to-left scripts, emoji, blanks, pasted lines. Whatever a field ends up holding, the
// test starts when both hold something, and the texts go nowhere else. The time a person
// waits with a 1 MB name is printed, not judged (bench/ judges speed).

#include "formfixture.h"
#include "journal.h"
#include "journalrecorder.h"
#include "resultscsv.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

const QString OneMegabyte = QString(1 << 20, QLatin1Char('x'));

// Every text the program shows or keeps in its windows, each with where it is.
QStringList textsShown(const QList<QWidget *> &windows)
{
    QStringList texts;
    for (QWidget *window : windows) {
        QList<QWidget *> widgets = window->findChildren<QWidget *>();
        widgets.prepend(window);
        for (QWidget *w : std::as_const(widgets)) {
            if (qobject_cast<QLineEdit *>(w))
                continue; // the two fields themselves
            QStringList own = {w->windowTitle(), w->toolTip(), w->statusTip(), w->whatsThis(), w->accessibleName(),
                               w->accessibleDescription()};
            if (auto *box = qobject_cast<QGroupBox *>(w))
                own << box->title();
            if (auto *button = qobject_cast<QAbstractButton *>(w))
                own << button->text();
            if (auto *label = qobject_cast<QLabel *>(w))
                own << label->text();
            if (auto *memo = qobject_cast<Memo *>(w))
                own << memo->text();
            for (const QString &text : std::as_const(own)) {
                if (!text.isEmpty())
                    texts << w->objectName() + QLatin1String(": ") + text;
            }
        }
    }
    return texts;
}

} // namespace

class EntryFields : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup() { f.reset(); }

    void anyTextCountsAsFilledAndStaysInItsField_data();
    void anyTextCountsAsFilledAndStaysInItsField();
    void aRecordedTestKeepsTheTextsExactInASafeFile_data();
    void aRecordedTestKeepsTheTextsExactInASafeFile();
    void aOneMegabyteNameKeepsThePersonWaitingNoLonger();

private:
    void enter(QLineEdit *field, const QString &text, const QString &how);
    void repaint() { f.form->repaint(); }

    FormFixture f;
};

void EntryFields::init()
{
    f.build();
    f.form->WMSysCommand(Platform::ScAbout);
    f.about->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    QCOMPARE(f.form->TestPhase(), 1);
}

// Typed: one key press per character (a surrogate pair is one key), through the window, as a
// keyboard or an input method delivers it. Pasted: Ctrl+V with the text on the clipboard.
void EntryFields::enter(QLineEdit *field, const QString &text, const QString &how)
{
    field->setFocus();
    QWindow *window = f.form->windowHandle();
    if (how == QLatin1String("pasted")) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        i += length - 1;
    }
}

void EntryFields::anyTextCountsAsFilledAndStaysInItsField_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("heldCode"); // what the edit box keeps of the code
    QTest::addColumn<QString>("heldName");

    const QString rtlName = QStringLiteral("שרה כהן");
    const QString arabic = QStringLiteral("محمد علي");
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80 \xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb");
    const QString control = QStringLiteral("\x01\x02\x1b\x7f\t");
    const QString override = QStringLiteral("\u202eA-17\u202c");

    QTest::newRow("1 MB each, pasted") << OneMegabyte << OneMegabyte << "pasted" << OneMegabyte << OneMegabyte;
    QTest::newRow("1 MB name, empty code") << QString() << OneMegabyte << "pasted" << QString() << OneMegabyte;
    QTest::newRow("right-to-left, typed") << arabic << rtlName << "typed" << arabic << rtlName;
    QTest::newRow("direction override, typed") << override << rtlName << "typed" << override << rtlName;
    QTest::newRow("emoji, typed") << emoji << emoji << "typed" << emoji << emoji;
    QTest::newRow("emoji, pasted") << emoji << emoji << "pasted" << emoji << emoji;
    // An edit box takes no control character from the keyboard, so these fields stay empty.
    QTest::newRow("control characters, typed") << control << control << "typed" << QString() << QString();
    QTest::newRow("control characters, pasted") << control << control << "pasted" << control << control;
    QTest::newRow("only blanks, typed") << "   " << " " << "typed" << "   " << " ";
    QTest::newRow("only blanks, pasted") << "\u00a0\u3000" << "  " << "pasted" << "\u00a0\u3000" << "  ";
    QTest::newRow("only a zero-width space") << "\u200b" << "\u200b" << "pasted" << "\u200b" << "\u200b";
    QTest::newRow("lone surrogate and NUL") << QString(QChar(0xd800)) << QString(QChar(0)) << "pasted"
                                            << QString(QChar(0xd800)) << QString(QChar(0));
    QTest::newRow("multi-line, pasted") << "A-17\r\nB-18\n" << "Иванов\nИ.И.\r\n\r\n" << "pasted"
                                        << "A-17\r\nB-18\n" << "Иванов\nИ.И.\r\n\r\n";
}

void EntryFields::anyTextCountsAsFilledAndStaysInItsField()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, how);
    QFETCH(QString, heldCode);
    QFETCH(QString, heldName);
    Ui::TForm1 &ui = *f.form->ui;
    const QStringList shownBefore = textsShown({f.form.get(), f.about.get()});
    const QString clipboard = QStringLiteral("clipboard before");

    enter(ui.EditUser, code, how);
    enter(ui.EditPassword, name, how);
    QGuiApplication::clipboard()->setText(clipboard);
    QCOMPARE(ui.EditUser->text(), heldCode);
    QCOMPARE(ui.EditPassword->text(), heldName);
    QCOMPARE(ui.EditPassword->echoMode(), QLineEdit::Normal);

    ui.EditUser->setFocus();
    const QStringList callsBefore = f.workstation.calls;
    f.key(Qt::Key_Return);
    repaint();
    const bool starts = !heldCode.isEmpty() && !heldName.isEmpty();
    QCOMPARE(f.form->TestPhase(), starts ? 2 : 1);
    QCOMPARE(f.form->focusWidget(), starts ? static_cast<QWidget *>(ui.gbAnswer) : ui.EditPassword);

    // Nothing of the texts is kept or shown anywhere else, nor handed to the workstation.
    QCOMPARE(ui.EditUser->text(), heldCode);
    QCOMPARE(ui.EditPassword->text(), heldName);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    const QStringList shownAfter = textsShown({f.form.get(), f.about.get()});
    for (const QString &text : shownAfter) {
        if (shownBefore.contains(text))
            continue;
        for (const QString &entered : {heldCode, heldName}) {
            if (entered.trimmed().size() >= 3)
                QVERIFY2(!text.contains(entered), qPrintable(text.left(80)));
        }
    }
    for (const QString &call : f.workstation.calls.mid(callsBefore.size()))
        QVERIFY2(call == QLatin1String("moveMouseTo 0 0"), qPrintable(call.left(80)));
    for (int item = 1; item <= 87; ++item)
        QCOMPARE(int(f.form->TestResults[item].answer), 0);

    if (starts) { // and the test runs on as usual
        f.key(Qt::Key_Return);
        QCOMPARE(f.form->CurrentItem, 1);
        QCOMPARE(f.form->ui->mQuestion->text(), Resource::ItemTexts[1]);
    }
}

void EntryFields::aRecordedTestKeepsTheTextsExactInASafeFile_data()
{
    anyTextCountsAsFilledAndStaysInItsField_data();
    QTest::newRow("climbing out of the folder") << "../../x" << "a/b\\c" << "typed" << "../../x" << "a/b\\c";
    QTest::newRow("a device name, a formula") << "CON" << "=HYPERLINK(\"http://x\")" << "typed" << "CON"
                                              << "=HYPERLINK(\"http://x\")";
    QTest::newRow("a sum") << "+1-2" << "+1-2" << "pasted" << "+1-2" << "+1-2";
}

// The record's file stays inside its folder under a bounded name fit for any file system, and
// the texts come back exact from the journal and in the table (where a lone surrogate, which
// UTF-8 cannot hold, becomes a question mark; the journal keeps it as an escape).
void EntryFields::aRecordedTestKeepsTheTextsExactInASafeFile()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, how);
    QFETCH(QString, heldCode);
    QFETCH(QString, heldName);
    QTemporaryDir top;
    const QString folder = top.filePath(QStringLiteral("results"));
    QVERIFY(QDir().mkdir(folder));
    JournalRecorder recorder(folder);
    f.form->setRecorder(&recorder);

    enter(f.form->ui->EditUser, code, how);
    enter(f.form->ui->EditPassword, name, how);
    f.form->ui->EditUser->setFocus();
    f.key(Qt::Key_Return);
    QVERIFY(recorder.close());
    const QStringList everything = QDir(top.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                              | QDir::NoDotAndDotDot);
    QCOMPARE(everything, QStringList{QStringLiteral("results")});
    const QStringList files = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
    if (heldCode.isEmpty() || heldName.isEmpty()) {
        QVERIFY(files.isEmpty()); // no test, no record
        return;
    }
    QCOMPARE(files.size(), 1);
    static const QRegularExpression safe(QStringLiteral("^[0-9]{8}-[0-9]{6}(_[\\w-]+)*_[0-9a-f]{8}\\.jsonl$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QVERIFY2(safe.match(files.first()).hasMatch(), qPrintable(files.first()));
    QVERIFY(files.first().toUtf8().size() <= 255);

    QFile file(QDir(folder).filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Journal::ReadResult read = Journal::read(file, files.first());
    QVERIFY(read.record && read.problems.isEmpty());
    QVERIFY(read.record->code == heldCode);
    QVERIFY(read.record->name == heldName);
    const QByteArray table = resultsCsv({*read.record});
    QVERIFY(table.contains(',' + csvTextCell(heldCode) + ',' + csvTextCell(heldName) + ','));
}

void EntryFields::aOneMegabyteNameKeepsThePersonWaitingNoLonger()
{
    Ui::TForm1 &ui = *f.form->ui;
    QElapsedTimer timer;
    auto ms = [&timer] { return timer.nsecsElapsed() / 1e6; };

    // The name grows by pastes to 1 KB, 32 KB and 1 MB; at each size a paste and a few keys
    // typed at its end are timed until shown, since the edit box lays out its whole line anew.
    qsizetype length = 0;
    for (const qsizetype size : {qsizetype(1) << 10, qsizetype(1) << 15, qsizetype(1) << 20}) {
        timer.start();
        enter(ui.EditPassword, QString(size - length, QChar(u'ы')), QStringLiteral("pasted"));
        repaint();
        const double paste = ms();
        double slowest = 0, all = 0;
        const int keys = 3;
        for (int i = 0; i < keys; ++i) {
            timer.start();
            QTest::keyClick(f.form->windowHandle(), Qt::Key_A);
            repaint();
            slowest = qMax(slowest, ms());
            all += ms();
        }
        length = size + keys;
        QCOMPARE(ui.EditPassword->text().size(), length);
        qInfo("name of %lld characters: pasting the rest %.1f ms; a key typed at its end %.1f ms "
              "on average, %.1f ms at most, until shown", static_cast<long long>(size), paste,
              all / keys, slowest);
    }

    enter(ui.EditUser, OneMegabyte, QStringLiteral("pasted"));
    timer.start();
    f.key(Qt::Key_Return);
    repaint();
    const double start = ms();
    QCOMPARE(f.form->TestPhase(), 2);
    qInfo("Enter to the instruction screen shown, with a 1 MB code and name: %.1f ms", start);
}

QTEST_MAIN(EntryFields)
#include "tst_entryfields.moc"
