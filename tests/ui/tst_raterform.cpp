// A rater's test in the window: the same test as the self form's, with the rater's texts on
// every screen, the rated manager named before the first statement, and the manager's code and
// name handed to the record.

#include "announcer.h"
#include "formfixture.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>

namespace {

class StartRecorder : public TestRecorder
{
public:
    QString testStarted(const QString &code, const QString &name) override
    {
        started << code << name;
        return {};
    }
    void answerChosen(int, quint8) override {}
    void itemLeft(int, quint8, double) override {}
    void testFinished(const QuadrantScoreSet &scores) override { finished = scores; }
    QStringList started;
    std::optional<QuadrantScoreSet> finished;
};

QString lines(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class RaterForm : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { f.reset(); }
    void everyScreenShowsTheRatersTexts_data();
    void everyScreenShowsTheRatersTexts();
    void entryTitlesFitTheirBoxes_data();
    void entryTitlesFitTheirBoxes();

private:
    FormFixture f;
};

void RaterForm::everyScreenShowsTheRatersTexts_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("subordinate") << int(Resource::Form::Subordinate);
    QTest::newRow("peer") << int(Resource::Form::Peer);
    QTest::newRow("superior") << int(Resource::Form::Superior);
}

void RaterForm::everyScreenShowsTheRatersTexts()
{
    QFETCH(int, form);
    const Resource::FormTexts &texts = Resource::textsOf(Resource::Form(form));
    f.build(Resource::Form(form));
    StartRecorder recorder;
    f.form->setRecorder(&recorder);
    QCOMPARE(f.form->ui->mInstruction->text(), lines(texts.generalInstruction));
    QCOMPARE(f.form->ui->meInstrAdd->text(), lines(texts.part1Instruction));

    f.chooseFromWindowMenu("about");
    f.about->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    QCOMPARE(f.form->ui->GroupBoxUser->title(), lines(texts.codeTitle));
    QCOMPARE(f.form->ui->GroupBoxPasswrd->title(), lines(texts.nameTitle));
    FormFixture::type(f.form->ui->EditUser, QStringLiteral("M-3"));
    FormFixture::type(f.form->ui->EditPassword, QStringLiteral("Петрова А.С."));
    f.key(Qt::Key_Return);
    QCOMPARE(f.form->TestPhase(), 2);
    QCOMPARE(recorder.started, (QStringList{"M-3", "Петрова А.С."}));

    // The instruction screen names the rated manager, on screen and to a screen reader.
    QVERIFY(f.form->ui->mQuestion->lines().first().endsWith(QStringLiteral(": Петрова А.С.")));
    const QString spoken = f.form->findChild<Announcer *>()->lastSaid();
    QVERIFY2(spoken.contains(QStringLiteral("Вы оцениваете руководителя: Петрова А.С. Если")), qPrintable(spoken));
    QCOMPARE(f.form->ui->mInstruction->text(), lines(texts.generalInstruction));

    f.key(Qt::Key_Return);
    for (int item = 1; item <= 87; ++item) {
        QCOMPARE(f.form->ui->mQuestion->text(), Resource::RaterItemTexts[item]);
        if (item == 61)
            QCOMPARE(f.form->ui->meInstrAdd->text(), lines(texts.part2Instruction));
        if (item == 76)
            QCOMPARE(f.form->ui->meInstrAdd->text(), lines(texts.part3Instruction));
        f.key(Qt::Key(Qt::Key_1 + item % 5));
        f.key(Qt::Key_Return);
    }
    // The same scoring as the self form's: every quadrant's 15 items answered alike.
    QCOMPARE(f.form->TestPhase(), 4);
    QVERIFY(recorder.finished);
    QCOMPARE(*recorder.finished, CalcQuadrantScores(f.form->TestResults));
}

void RaterForm::entryTitlesFitTheirBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("code") << "GroupBoxUser";
    QTest::newRow("name") << "GroupBoxPasswrd";
}

void RaterForm::entryTitlesFitTheirBoxes()
{
    QFETCH(QString, box);
    f.build(Resource::Form::Peer);
    f.chooseFromWindowMenu("about");
    f.about->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    auto *group = f.form->findChild<QGroupBox *>(box);
    QVERIFY(group);
    // The title is drawn inside the frame, which starts a few pixels in from either side.
    QVERIFY2(QFontMetrics(group->font()).horizontalAdvance(group->title()) <= group->width() - 16,
             qPrintable(group->title()));
}

QTEST_MAIN(RaterForm)
#include "tst_raterform.moc"
