// The test controller: the Enter action on the entry screen, the Continue action through the
// items, the answer selection and the key routing.

#include "mainwindow.h"

#include "announcer.h"
#include "layoutfonts.h"
#include "layoutscale.h"
#include "memo.h"
#include "spokentext.h"
#include "ui_mainwindow.h"
#include "virtualkey.h"
#include "workstation.h"

#include <QButtonGroup>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

const QString StatusChoose = QStringLiteral(
    "Для выбора оценки используйте соответствующие кнопки на панели [Шкала ответов]");
const QString StatusContinue = QStringLiteral(
    "Для перехода к следующему пункту нажмите кнопку [Enter-Продолжение] или клавишу [Enter].");

constexpr int AnswerButtonTop = 30;
constexpr int AnswerButtonLeft = 84;
constexpr int CaptionTop = 96;
constexpr int CaptionLeft = 8;
constexpr int ScaleStep = 198;
constexpr int LastItem = ResultTable::ItemCount;

} // namespace

void TForm1::BtnEnterClick()
{
    const bool filled = !ui->EditUser->text().isEmpty() && !ui->EditPassword->text().isEmpty();
    if (SubjectMode && filled && resumeInstead())
        return;
    if (SubjectMode && filled) { // test start
        // The record's first line is written, and on the disk, before anything of the test
        // shows: a folder that cannot take it stops the test here, told to the operator, who is
        // still at the entry screen, with what was typed kept.
        if (m_recorder) {
            const QString problem = m_recorder->testStarted(ui->EditUser->text(), ui->EditPassword->text());
            if (!problem.isEmpty()) {
                QMessageBox::warning(this, QStringLiteral("QIRN-WOSK"), problem);
                ui->EditPassword->setFocus();
                return;
            }
        }
        TestStartTime = Time();
        CurrentItem = 0;
        setStatusText(StatusChoose + QLatin1Char('.'));
        buildAnswerScale();
        MoveMouseTo(0, 0);
        setTestPhase(PhaseTesting);
        TestResults.clearAnswers();
        // A rater sees whom they rate before the first statement; the self form's box is empty.
        if (m_form != Resource::Form::Self)
            ui->mQuestion->setText(Resource::ratedManagerNotice(ui->EditPassword->text()));
        bringToFront(ui->paTest);
        ui->gbAnswer->setFocus();
        m_announcer->say(spokenInstructionScreen());
    } else if (SubjectMode) { // a field is missing: the name is asked for first
        ui->EditPassword->setFocus();
    } else { // switch to subject entry
        m_workstation.loadKeyboardLayout(QStringLiteral("00000419"));
        SubjectMode = true;
        ui->EditPassword->setEchoMode(QLineEdit::Normal);
        ui->EditPassword->clear();
        ui->EditUser->clear();
        setTestPhase(PhaseSubjectEntry);
        ui->EditUser->setFocus();
        ui->GroupBoxUser->setTitle(QString::fromUtf8(m_texts->codeTitle));
        ui->GroupBoxPasswrd->setTitle(QString::fromUtf8(m_texts->nameTitle));
    }
}

// A test of this code and name cut short: the operator chooses whether to continue it.
bool TForm1::resumeInstead()
{
    if (!m_recorder)
        return false;
    const QString code = ui->EditUser->text(), name = ui->EditPassword->text();
    const std::optional<UnfinishedTest> unfinished = m_recorder->unfinishedTest(code, name);
    if (!unfinished)
        return false;
    const bool resume = askResume(*unfinished);
    if (TestPhase() != PhaseSubjectEntry || !isVisible())
        return true; // the window was closed while the question was open
    if (!resume)
        return false;
    if (m_recorder->testResumed(code, name, *unfinished)) {
        resumeTest(*unfinished);
        return true;
    }
    QMessageBox::information(this, QStringLiteral("QIRN-WOSK"),
                             QStringLiteral("Незаконченный тест уже завершён или удалён. Начинается новый тест."));
    return false;
}

bool TForm1::askResume(const UnfinishedTest &test)
{
    if (m_askResume)
        return m_askResume(test);
    QMessageBox box(QMessageBox::Question, QStringLiteral("QIRN-WOSK"),
                    QStringLiteral("Для этого кода и фамилии есть незаконченный тест: пройдено пунктов — %1 из %2.\n"
                                   "Продолжить его с пункта %3?")
                        .arg(test.itemsLeft)
                        .arg(LastItem)
                        .arg(test.itemsLeft + 1),
                    QMessageBox::NoButton, this);
    QPushButton *resume = box.addButton(QStringLiteral("Продолжить"), QMessageBox::AcceptRole);
    QPushButton *anew = box.addButton(QStringLiteral("Начать заново"), QMessageBox::RejectRole);
    box.setDefaultButton(resume);
    box.setEscapeButton(anew);
    box.exec();
    return box.clickedButton() == resume;
}

// As the test start, but at the part the test had reached: its instruction on screen, then the
// first item not yet left. The items left keep what they were left with.
void TForm1::resumeTest(const UnfinishedTest &test)
{
    TestStartTime = Time();
    const int left = std::clamp(test.itemsLeft, 0, LastItem - 1);
    CurrentItem = left;
    setStatusText(StatusChoose + QLatin1Char('.'));
    buildAnswerScale();
    MoveMouseTo(0, 0);
    setTestPhase(PhaseTesting);
    TestResults.clearAnswers();
    if (test.answersKnown) {
        for (int item = 1; item <= left; ++item) {
            TestResults[item].answer = test.answers[item - 1];
            TestResults[item].time = test.seconds[item - 1];
        }
    }
    m_resumeScreen = true;
    showPartOf(left + 1);
    if (m_form != Resource::Form::Self)
        ui->mQuestion->setText(Resource::ratedManagerNotice(ui->EditPassword->text()));
    bringToFront(ui->paTest);
    ui->gbAnswer->setFocus();
    m_announcer->say(spokenInstructionScreen());
}

void TForm1::showPartOf(int item)
{
    if (item <= 60) {
        setCaptions(Resource::AgreementLabels); // the instruction box holds part 1's already
    } else if (item <= 75) {
        ui->meInstrAdd->setText(QString::fromUtf8(m_texts->part2Instruction));
        ui->gbInstrAdd->setTitle(QStringLiteral("Инструкция к вопросам. Часть 2."));
        ui->gbQuestions->setTitle(QStringLiteral("Панель вопросов. Часть 2."));
        setCaptions(item == 74   ? Resource::CareerLevelLabels
                    : item == 75 ? Resource::RankLabels
                                 : Resource::EffectivenessLabels);
    } else {
        ui->gbInstrAdd->setTitle(QStringLiteral("Инструкция к вопросам. Часть 3."));
        ui->gbQuestions->setTitle(QStringLiteral("Панель вопросов. Часть 3."));
        ui->meInstrAdd->setText(QString::fromUtf8(m_texts->part3Instruction));
        setCaptions(Resource::ImportanceLabels);
    }
}

void TForm1::buildAnswerScale()
{
    // The scale is built once a run: a test starts only from subject entry.
    m_answerGroup = new QButtonGroup(this);
    m_answerGroup->setExclusive(true); // one point at a time, and a pressed one stays pressed
    QFont buttonFont(standInFace(QStringLiteral("System")));
    buttonFont.setPointSize(24);
    buttonFont.setBold(true);
    QFont captionFont(standInFace(QStringLiteral("MS Sans Serif")));
    captionFont.setPointSize(10);

    for (int i = 1; i <= 5; ++i) {
        auto *button = new QToolButton(ui->gbAnswer);
        button->setObjectName(QStringLiteral("AnswerButton%1").arg(i));
        button->setFont(buttonFont);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Qt::black);
        button->setPalette(palette);
        button->setCheckable(true);
        button->setChecked(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(ScaleStep * (i - 1) + AnswerButtonLeft, AnswerButtonTop, 40, 36);
        button->setText(QString::number(i));
        button->setAccessibleName(QString::number(i));
        m_answerGroup->addButton(button, i);
        button->show();
        m_answerButtons[i - 1] = button;

        auto *caption = new Memo(ui->gbAnswer);
        caption->setObjectName(QStringLiteral("AnswerCaption%1").arg(i));
        caption->setFont(captionFont);
        QPalette captionPalette = caption->palette();
        captionPalette.setColor(QPalette::Text, Qt::black);
        captionPalette.setColor(QPalette::Base, Qt::white);
        caption->setPalette(captionPalette);
        // Read-only and out of the focus chain, so a digit key can never type into a caption.
        caption->setReadOnly(true);
        caption->setFocusPolicy(Qt::NoFocus);
        caption->setTextInteractionFlags(Qt::NoTextInteraction);
        caption->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        caption->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        caption->setCentred(true);
        caption->setGeometry(ScaleStep * (i - 1) + CaptionLeft, CaptionTop, 193, 57);
        caption->show();
        m_answerCaptions[i - 1] = caption;
    }
    setCaptions(Resource::AgreementLabels);
    m_layoutScale->apply(m_layoutScale->factor()); // made at the layout's pixels
}

void TForm1::setCaptions(const Resource::CaptionSet &captions)
{
    for (int i = 1; i <= 5; ++i) {
        const QString caption = captions[i];
        AnswerCaptions(i)->setText(caption);
        // A screen reader names each caption box by what it says (not by the box around it)
        // and reads the caption with its point's button, as the eye takes the two together.
        AnswerCaptions(i)->setAccessibleName(caption.simplified());
        AnswerButtons(i)->setAccessibleDescription(caption.simplified());
    }
    // Where the focus rests during the test: a screen reader's "where am I" reads the scale.
    ui->gbAnswer->setAccessibleDescription(spokenScale());
}

void TForm1::releaseScale()
{
    m_answerGroup->setExclusive(false);
    for (int i = 1; i <= 5; ++i) {
        QPalette palette = AnswerButtons(i)->palette();
        palette.setColor(QPalette::ButtonText, Qt::black);
        AnswerButtons(i)->setPalette(palette);
        AnswerButtons(i)->setChecked(false);
    }
    m_answerGroup->setExclusive(true);
}

void TForm1::bbContinueClick()
{
    const int k = CurrentItem;
    const bool resumeScreen = m_resumeScreen;
    m_resumeScreen = false;
    if (k == 0 || resumeScreen) {
        // Until now a click on a point only pressed it.
        for (int i = 1; i <= 5; ++i)
            connect(AnswerButtons(i), &QToolButton::clicked, this, &TForm1::sbAnswerSelectClick);
    }
    // Leaving the instruction screen of a continued test leaves no item: item k was left before.
    if (k >= 1 && k <= LastItem && !resumeScreen) {
        TestResults[k].time = ElapsedSeconds(k == 1 ? TestStartTime : ItemShownTime, Time());
        if (m_recorder)
            m_recorder->itemLeft(k, TestResults[k].answer, TestResults[k].time);
    }
    ItemShownTime = Time();
    setStatusText(StatusChoose);
    releaseScale();
    const int n = CurrentItem = k + 1;
    const QString instructionBefore = ui->meInstrAdd->text();
    const QString scaleBefore = spokenScale();

    if (n <= 60) {
        if (n == 1)
            TestStartTime = Time();
        showItem(n);
    } else if (n <= 75) {
        if (n == 61) {
            showPartOf(n);
        } else if (n == 74) {
            setCaptions(Resource::CareerLevelLabels);
            ui->meInstrAdd->clear();
        } else if (n == 75) {
            setCaptions(Resource::RankLabels);
            ui->meInstrAdd->clear();
        }
        showItem(n);
    } else if (n <= LastItem) {
        if (n == 76)
            showPartOf(n);
        showItem(n);
    } else {
        finish();
        return;
    }
    m_announcer->say(spokenItem(ui->meInstrAdd->text() != instructionBefore, spokenScale() != scaleBefore));
}

void TForm1::showItem(int item)
{
    ui->mQuestion->setText(m_texts->items[item]);
    ui->bbContinue->setEnabled(false);
}

void TForm1::finish()
{
    // The thank-you box is all that stays: the focus rests there, not on the controls that go.
    ui->mInstruction->setFocus();
    m_workstation.playSound(QStringLiteral("ID_Finish"));
    setTestPhase(PhaseFinished);
    MoveMouseTo(0, 0);
    ui->gbQuestions->hide();
    ui->gbAnswer->hide();
    ui->bbContinue->hide();
    ui->sbShotInstr->hide();
    ui->gbInstrAdd->hide();
    CalcQuadrantScores();
    if (m_recorder)
        m_recorder->testFinished(QuadrantScores);

    Memo *memo = ui->mInstruction;
    memo->clear();
    QFont font = memo->font();
    font.setPointSize(24);
    font.setBold(true);
    m_layoutScale->setFont(memo, font);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Text, Qt::blue);
    memo->setPalette(palette);
    memo->setCentred(true);
    memo->addLine(QString());
    memo->addLine(QString());
    memo->addLine(QStringLiteral("Ответы на вопросы закончены."));
    memo->addLine(QStringLiteral("Спасибо за работу."));
    m_announcer->say(spokenText(memo->lines()));
}

void TForm1::CalcQuadrantScores()
{
    QuadrantScores = ::CalcQuadrantScores(TestResults);
}

void TForm1::sbAnswerSelectClick()
{
    ui->bbContinue->setEnabled(true);
    int chosen = ResultTable::NoButtonPressed;
    for (int i = 1; i <= 5; ++i) {
        QToolButton *button = AnswerButtons(i);
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, button->isChecked() ? Qt::red : Qt::black);
        button->setPalette(palette);
        if (button->isChecked())
            chosen = i;
    }
    if (CurrentItem >= 1 && CurrentItem <= LastItem) {
        TestResults[CurrentItem].answer = quint8(chosen);
        if (m_recorder)
            m_recorder->answerChosen(CurrentItem, quint8(chosen));
    }
    setStatusText(StatusContinue);
    if (chosen >= 1 && chosen <= 5)
        m_announcer->say(spokenChoice(chosen, AnswerCaptions(chosen)->text()));
}

void TForm1::FormKeyDown(quint16 key)
{
    switch (TestPhase()) {
    case PhaseStart:
        // Before the entry screen is revealed Enter does nothing; Esc still ends the program.
        if (key == VirtualKey::Escape)
            BtnExitClick();
        break;
    case PhaseSubjectEntry:
        if (key == VirtualKey::Return)
            BtnEnterClick();
        else if (key == VirtualKey::Escape)
            BtnExitClick();
        break;
    case PhaseTesting:
        if (quint8(key - VirtualKey::Digit1) < 5) {
            const int digit = QString(QChar(key & 0xFF)).toInt();
            ui->bbContinue->setEnabled(true);
            AnswerButtons(digit)->setChecked(true);
            sbAnswerSelectClick();
        } else if (key == VirtualKey::Return && ui->bbContinue->isEnabled()) {
            bbContinueClick();
        } else if (key == VirtualKey::Return) {
            // Nothing happens on screen; a screen reader says why.
            m_announcer->say(spokenSentences({statusText()}));
        }
        break;
    default: // finished: no key does anything
        break;
    }
}
