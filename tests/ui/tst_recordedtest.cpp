// A test with its record kept: the window tells the record each thing as it happens, and each
// line is in the file before the screen that follows it is painted, so nothing the respondent
// has seen answered can be lost.

#include "formfixture.h"
#include "journal.h"
#include "journalrecorder.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

class RecordingRecorder : public TestRecorder
{
public:
    QString testStarted(const QString &code, const QString &name) override
    {
        calls << "started " + code + ' ' + name;
        return refusal;
    }
    void answerChosen(int item, quint8 answer) override { calls << QStringLiteral("answer %1 %2").arg(item).arg(answer); }
    void itemLeft(int item, quint8 answer, double seconds) override
    {
        calls << QStringLiteral("left %1 %2").arg(item).arg(answer);
        QVERIFY(seconds >= 0);
    }
    void testFinished(const QuadrantScoreSet &scores) override
    {
        calls << QStringLiteral("finished %1 %2 %3 %4").arg(scores[0]).arg(scores[1]).arg(scores[2]).arg(scores[3]);
    }
    QStringList calls;
    QString refusal; // why the test may not start, empty if it may
};

// Reads the journal from the disk each time a watched widget paints, and notes whether the
// line expected by then was there.
class PaintWatch : public QObject
{
public:
    QString path;
    std::function<QByteArray()> expected; // the line that must be in the file at this paint
    int paints = 0;
    QStringList missing;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && expected) {
            const QByteArray line = expected();
            QFile file(path);
            ++paints;
            if (!line.isEmpty() && (!file.open(QIODevice::ReadOnly) || !file.readAll().contains(line)))
                missing << QString::fromUtf8(line);
        }
        return false;
    }
};

} // namespace

class RecordedTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { f.build(); }
    void cleanup() { f.reset(); }

    void theWindowTellsTheRecordWhatHappens();
    void eachLineIsInTheFileBeforeTheNextScreenPaints();
    void aFolderThatCannotTakeTheRecordKeepsTheEntryScreen();

private:
    void startTest()
    {
        f.form->WMSysCommand(Platform::ScAbout);
        f.about->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        FormFixture::type(f.form->ui->EditUser, QStringLiteral("A-17"));
        f.key(Qt::Key_Return);
        FormFixture::type(f.form->ui->EditPassword, QStringLiteral("Иванов И.И."));
        f.key(Qt::Key_Return);
        QCOMPARE(f.form->TestPhase(), int(TForm1::PhaseTesting));
    }

    FormFixture f;
};

void RecordedTest::theWindowTellsTheRecordWhatHappens()
{
    RecordingRecorder recorder;
    f.form->setRecorder(&recorder);
    startTest();
    f.key(Qt::Key_3); // on the instruction screen: marked, but no item to answer
    f.key(Qt::Key_Return);
    f.key(Qt::Key_2); // item 1: a change of mind, by key and by mouse
    QTest::mouseClick(f.form->AnswerButtons(4), Qt::LeftButton);
    f.key(Qt::Key_Return);
    for (int item = 2; item <= 87; ++item) {
        f.key(Qt::Key_3);
        f.key(Qt::Key_Return);
    }
    f.key(Qt::Key_5); // after the finish nothing is recorded

    QStringList expected = {"started A-17 Иванов И.И.", "answer 1 2", "answer 1 4", "left 1 4"};
    for (int item = 2; item <= 87; ++item)
        expected << QStringLiteral("answer %1 3").arg(item) << QStringLiteral("left %1 3").arg(item);
    expected << QStringLiteral("finished %1 60 60 60").arg(f.form->QuadrantScores[0]);
    QCOMPARE(recorder.calls, expected);
}

void RecordedTest::eachLineIsInTheFileBeforeTheNextScreenPaints()
{
    QTemporaryDir folder;
    JournalRecorder recorder(folder.path());
    f.form->setRecorder(&recorder);
    PaintWatch watch;
    f.form->ui->mQuestion->viewport()->installEventFilter(&watch);
    f.form->ui->mInstruction->viewport()->installEventFilter(&watch);

    startTest();
    watch.path = recorder.filePath();
    TForm1 *form = f.form.get();
    // Item n on screen: the last item left must be in the file; the thank-you screen: the finish.
    watch.expected = [form]() -> QByteArray {
        const int left = form->CurrentItem - 1;
        if (form->TestPhase() == TForm1::PhaseFinished)
            return "\"type\":\"finish\"";
        if (left < 1)
            return {};
        return Journal::itemLine(left, form->TestResults[left].answer, form->TestResults[left].time);
    };
    f.key(Qt::Key_Return);
    for (int item = 1; item <= 87; ++item) {
        f.key(Qt::Key(Qt::Key_1 + item % 5));
        f.key(Qt::Key_Return);
        QTest::qWait(1); // the next screen paints
    }
    QVERIFY(QTest::qWaitFor([&] { return watch.paints >= 88; }));
    QVERIFY2(watch.missing.isEmpty(), qPrintable(watch.missing.join(QLatin1Char('\n'))));
    watch.expected = nullptr;
    QVERIFY(recorder.close());
}

void RecordedTest::aFolderThatCannotTakeTheRecordKeepsTheEntryScreen()
{
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("results"));
    QVERIFY(QDir().mkdir(folder));
    JournalRecorder recorder(folder);
    f.form->setRecorder(&recorder);
    QVERIFY(QDir(folder).removeRecursively()); // gone while the operator types

    QString told;
    const auto answerTheBox = [&] {
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                told = box->text();
                box->accept();
            }
        });
    };
    f.form->WMSysCommand(Platform::ScAbout);
    f.about->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    FormFixture::type(f.form->ui->EditUser, QStringLiteral("A-17"));
    f.key(Qt::Key_Return);
    FormFixture::type(f.form->ui->EditPassword, QStringLiteral("Иванов И.И."));
    answerTheBox();
    f.key(Qt::Key_Return);
    QVERIFY2(told.contains(QDir::toNativeSeparators(folder)), qPrintable(told));
    QCOMPARE(f.form->TestPhase(), int(TForm1::PhaseSubjectEntry));
    QCOMPARE(f.form->ui->EditUser->text(), QStringLiteral("A-17"));
    QCOMPARE(f.form->ui->EditPassword->text(), QStringLiteral("Иванов И.И."));
    QVERIFY(recorder.filePath().isEmpty());

    // The folder back: Enter starts the test.
    QVERIFY(QDir().mkdir(folder));
    told.clear();
    f.key(Qt::Key_Return);
    QCOMPARE(f.form->TestPhase(), int(TForm1::PhaseTesting));
    QVERIFY(told.isEmpty());
    QVERIFY(QFileInfo(recorder.filePath()).size() > 0);
}

QTEST_MAIN(RecordedTest)
#include "tst_recordedtest.moc"
