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

// A record that holds an unfinished test of every respondent, or that lost it by the time
// the operator answered.
class ResumingRecorder : public RecordingRecorder
{
public:
    std::optional<UnfinishedTest> unfinishedTest(const QString &, const QString &) override { return offer; }
    bool testResumed(const QString &code, const QString &name, const UnfinishedTest &test) override
    {
        calls << QStringLiteral("resumed %1 %2 at %3").arg(code, name).arg(test.itemsLeft + 1);
        return stands;
    }
    std::optional<UnfinishedTest> offer;
    bool stands = true;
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
    void aTestContinuedShowsItsPartThenTheFirstItemNotLeft_data();
    void aTestContinuedShowsItsPartThenTheFirstItemNotLeft();
    void aTestNotContinuedStartsAnew_data();
    void aTestNotContinuedStartsAnew();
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

void RecordedTest::aTestContinuedShowsItsPartThenTheFirstItemNotLeft_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<bool>("answersKnown");
    QTest::addColumn<int>("part");
    QTest::addColumn<QString>("caption"); // the first point's caption of the item reached

    QTest::newRow("nothing left yet") << 0 << true << 1 << QString(Resource::AgreementLabels[1]);
    QTest::newRow("part 1, clear") << 30 << true << 1 << QString(Resource::AgreementLabels[1]);
    QTest::newRow("part 1, sealed") << 30 << false << 1 << QString(Resource::AgreementLabels[1]);
    QTest::newRow("at part 2") << 60 << true << 2 << QString(Resource::EffectivenessLabels[1]);
    QTest::newRow("at item 74") << 73 << false << 2 << QString(Resource::CareerLevelLabels[1]);
    QTest::newRow("at item 75") << 74 << false << 2 << QString(Resource::RankLabels[1]);
    QTest::newRow("in part 3") << 80 << true << 3 << QString(Resource::ImportanceLabels[1]);
}

void RecordedTest::aTestContinuedShowsItsPartThenTheFirstItemNotLeft()
{
    QFETCH(int, left);
    QFETCH(bool, answersKnown);
    QFETCH(int, part);
    QFETCH(QString, caption);
    ResumingRecorder recorder;
    UnfinishedTest test;
    test.itemsLeft = left;
    test.answersKnown = answersKnown;
    for (int item = 1; item <= left; ++item) {
        test.answers[item - 1] = quint8(item % 5 + 1);
        test.seconds[item - 1] = item / 10.0;
    }
    recorder.offer = test;
    f.form->setRecorder(&recorder);
    QStringList asked;
    f.form->setResumeQuestion([&](const UnfinishedTest &offered) {
        asked << QString::number(offered.itemsLeft);
        return true;
    });
    startTest();
    QCOMPARE(asked, QStringList{QString::number(left)});
    QCOMPARE(recorder.calls, QStringList{QStringLiteral("resumed A-17 Иванов И.И. at %1").arg(left + 1)});

    // The instruction screen of the part reached, with its scale.
    Ui::TForm1 &ui = *f.form->ui;
    QCOMPARE(ui.gbInstrAdd->title(), QStringLiteral("Инструкция к вопросам. Часть %1.").arg(part));
    QVERIFY(!ui.meInstrAdd->text().isEmpty());
    if (part > 1)
        QCOMPARE(ui.meInstrAdd->text(),
                 QString::fromUtf8(part == 2 ? Resource::Part2Instruction : Resource::Part3Instruction));
    QCOMPARE(f.form->AnswerCaptions(1)->text(), caption);
    QVERIFY(ui.bbContinue->isEnabled());
    for (int item = 1; item <= left; ++item)
        QCOMPARE(f.form->TestResults[item].answer, answersKnown ? quint8(item % 5 + 1) : quint8(0));

    // Then the first item not yet left; leaving the instruction screen leaves no item.
    f.key(Qt::Key_Return);
    QCOMPARE(f.form->CurrentItem, left + 1);
    QCOMPARE(ui.mQuestion->text(), QString(Resource::ItemTexts[left + 1]));
    QCOMPARE(f.form->AnswerCaptions(1)->text(), caption);
    QVERIFY(!ui.bbContinue->isEnabled());
    if (left + 1 == 74 || left + 1 == 75)
        QVERIFY(ui.meInstrAdd->text().isEmpty());
    QTest::mouseClick(f.form->AnswerButtons(3), Qt::LeftButton);
    f.key(Qt::Key_Return);
    QCOMPARE(recorder.calls.mid(1), (QStringList{QStringLiteral("answer %1 3").arg(left + 1),
                                                 QStringLiteral("left %1 3").arg(left + 1)}));
    QCOMPARE(f.form->CurrentItem, left + 2);
}

void RecordedTest::aTestNotContinuedStartsAnew_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("stands");
    QTest::newRow("the operator starts anew") << false << true;
    QTest::newRow("the journal went meanwhile") << true << false;
}

void RecordedTest::aTestNotContinuedStartsAnew()
{
    QFETCH(bool, answer);
    QFETCH(bool, stands);
    ResumingRecorder recorder;
    recorder.offer = UnfinishedTest{};
    recorder.offer->itemsLeft = 30;
    recorder.stands = stands;
    f.form->setRecorder(&recorder);
    f.form->setResumeQuestion([&](const UnfinishedTest &) { return answer; });
    // The operator is told when the journal went; the box is closed as it opens.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    closer.start(10);
    startTest();
    QCOMPARE(recorder.calls.last(), QStringLiteral("started A-17 Иванов И.И."));
    QCOMPARE(f.form->CurrentItem, 0);
    QCOMPARE(f.form->ui->gbInstrAdd->title(), QStringLiteral("Инструкция к вопросам. Часть 1."));
}

QTEST_MAIN(RecordedTest)
#include "tst_recordedtest.moc"
