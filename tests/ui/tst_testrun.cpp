// One respondent's test, driven as an operator and a respondent would: the About box, subject
// entry, the test start, the answers, the part changes, the finish and the keys of each phase.

#include "formfixture.h"

#include <QButtonGroup>
#include <QFontInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

namespace {

// Drives the window through FormFixture with key presses, mouse clicks and direct calls, then
// reads back its phase, current item, stored results and widgets. The helpers build on one
// another: openAbout and OK lead to subject entry, startTest fills it in and presses Enter, and
// stepToItem answers items until the wanted one is on screen. The clock belongs to the test: the
// window reads the field now, which answerByKey moves forward, so stored times can be compared
// with exact figures. Calls to the workstation are logged by the fixture and checked as text.
QColor textColour(QToolButton *button)
{
    return button->palette().color(QPalette::ButtonText);
}

QStringList captionsOf(TForm1 *form)
{
    QStringList texts;
    for (int i = 1; i <= 5; ++i)
        texts << form->AnswerCaptions(i)->text();
    return texts;
}

// Gives a list to compare with captionsOf. The points are indexed 1 to 5, so set[1] becomes entry
// 0, which is why testStartBuildsTheScale reads captions.at(i - 1).
QStringList textsOf(const Resource::CaptionSet &set)
{
    QStringList texts;
    for (int i = 1; i <= 5; ++i)
        texts << set[i];
    return texts;
}

// Gives a fixed answer from 1 to 5 that repeats after five items: 3, 5, 2, 4, 1. Item 3, for
// example, gives 21 % 5 + 1 = 2. Neighbouring items get different answers, so one stored under the
// item before or after shows up as a mismatch.
int chosenPointFor(int item)
{
    return (item * 7) % 5 + 1;
}

} // namespace

// Qt Test runs the slots on a single object, and a slot with a _data partner once per row. What
// one run leaves in f or now would reach the next, so init and cleanup surround each run.
class TestRun : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void wholeTestByKeyboard();
    void wholeTestByMouse();
    void screensFollowTheParts_data();
    void screensFollowTheParts();
    void subjectEntryAsksForTheNameFirst_data();
    void subjectEntryAsksForTheNameFirst();
    void testStartBuildsTheScale();
    void keysBeforeTheEntryScreen();
    void keysDuringTheTest();
    void enterOnAFocusedButtonPressesItOnce_data();
    void enterOnAFocusedButtonPressesItOnce();
    void digitsOnTheInstructionScreenRecordNothing();
    void choosingAgainReplacesTheAnswer();
    void aboutBoxOpensOnlyFromTheWindowMenu();
    void aboutBoxClosedBeforeOkLeavesTheWindowEmpty();
    void aboutBoxOkAfterTheStartLosesNothing();

private:
    void openAbout() { f.form->WMSysCommand(Platform::ScAbout); }
    // The name must match the button's objectName, or findChild returns null.
    QPushButton *okButton() { return f.about->findChild<QPushButton *>(QStringLiteral("OKButton")); }
    void toSubjectEntry();
    void startTest();
    void answerByKey(int item);
    void stepToItem(int item);

    FormFixture f;
    // Milliseconds: answerByKey adds 1037 for item 1, and the window must store 1.037 seconds.
    ClockTime now = 1'000'000;
};

void TestRun::init()
{
    now = 1'000'000;
    // Installed before the window is built. The lambda captures this, not a copy of now, so a
    // later change to the field is the time the window reads next.
    setClockSourceForTesting([this] { return now; });
    f.build();
}

void TestRun::cleanup()
{
    // The window goes before the clock source, so nothing in it can ask for the time after the
    // source is cleared.
    f.reset();
    setClockSourceForTesting({});
}

// Takes the window from phase 0 to phase 1 by way of the About box. The tests here see four
// phases: 0 before entry, 1 subject entry, 2 the test, 4 the finish.
void TestRun::toSubjectEntry()
{
    openAbout();
    QVERIFY(f.about->isVisible());
    okButton()->click();
    QCOMPARE(f.form->TestPhase(), 1);
}

// Fills in both fields before the one Enter press, so the test starts at once; with the name
// empty, Enter would just move the focus there. Ends on the instruction screen, where CurrentItem
// is 0.
void TestRun::startTest()
{
    toSubjectEntry();
    FormFixture::type(f.form->ui->EditUser, QStringLiteral("A-17"));
    FormFixture::type(f.form->ui->EditPassword, QStringLiteral("Иванов И.И."));
    f.form->ui->EditUser->setFocus();
    f.key(Qt::Key_Return);
    QCOMPARE(f.form->TestPhase(), 2);
}

// Answers the item on screen and goes on to the next. The number passed in must be the current
// item, as it decides both the answer and the time spent.
void TestRun::answerByKey(int item)
{
    // The clock moves before the keys, so the time falls to the item still on screen. The amount
    // grows with the item, 1037 ms for item 1 and 4219 ms for item 87, so a time stored under the
    // wrong item is noticed.
    now += 1000 + 37 * item;
    f.key(Qt::Key(Qt::Key_0 + chosenPointFor(item)));
    f.key(Qt::Key_Return);
}

// Leaves the wanted item on screen and unanswered, with those before it answered by
// chosenPointFor. With 0 it stops on the instruction screen; with 5 it answers items 1 to 4.
void TestRun::stepToItem(int item)
{
    startTest();
    if (item > 0)
        f.key(Qt::Key_Return); // leave the instruction screen
    while (f.form->CurrentItem < item)
        answerByKey(f.form->CurrentItem);
    QCOMPARE(f.form->CurrentItem, item);
}

void TestRun::wholeTestByKeyboard()
{
    openAbout();
    QVERIFY(QTest::qWaitForWindowExposed(f.about.get()));
    QTest::keyClick(f.about.get(), Qt::Key_Return);
    QVERIFY(!f.about->isVisible());
    QCOMPARE(f.form->ui->GroupBoxUser->title(), QStringLiteral("Введите код обследуемого"));
    QCOMPARE(f.form->ui->GroupBoxPasswrd->title(), QStringLiteral("Введите Фамилию И.О. обследуемого"));
    QCOMPARE(f.form->focusWidget(), f.form->ui->EditUser);
    // The layout is loaded once the entry screen is revealed; keysBeforeTheEntryScreen checks that
    // it does not happen earlier.
    QVERIFY(f.workstation.calls.contains(QStringLiteral("loadKeyboardLayout 00000419")));

    FormFixture::type(f.form->focusWidget(), QStringLiteral("A-17"));
    // The name is still empty, so this Enter moves the focus to it instead of starting the test.
    f.key(Qt::Key_Return);
    QCOMPARE(f.form->focusWidget(), f.form->ui->EditPassword);
    FormFixture::type(f.form->focusWidget(), QStringLiteral("Иванов И.И."));
    QCOMPARE(f.form->ui->EditPassword->displayText(), QStringLiteral("Иванов И.И.")); // no stars
    f.key(Qt::Key_Return);
    QCOMPARE(f.form->TestPhase(), 2);
    QCOMPARE(f.form->CurrentItem, 0);
    f.key(Qt::Key_Return);
    QCOMPARE(f.form->CurrentItem, 1);

    for (int item = 1; item <= 87; ++item) {
        QCOMPARE(f.form->CurrentItem, item);
        // The dot and blank after the number matter: the text of item 11 would begin with "1", but
        // not with "1. ".
        QVERIFY(f.form->ui->mQuestion->text().startsWith(QString::number(item) + QStringLiteral(". ")));
        answerByKey(item);
    }

    QCOMPARE(f.form->TestPhase(), 4);
    // After the last item CurrentItem stands one past it.
    QCOMPARE(f.form->CurrentItem, 88);
    int sums[4] = {};
    for (int item = 1; item <= 87; ++item) {
        QCOMPARE(int(f.form->TestResults[item].answer), chosenPointFor(item));
        // Item k was on screen from the Continue before it to its own: the clock moved once.
        QCOMPARE(f.form->TestResults[item].time, (1000 + 37 * item) / 1000.0);
        // Answers to items 61 to 87 are stored but do not count towards the quadrant scores.
        // QuadrantOfItem counts from 1, the arrays here from 0.
        if (item <= 60)
            sums[QuadrantOfItem(item) - 1] += chosenPointFor(item);
    }
    // The score is the sum as a percentage of 75 points: a sum of 45 gives 60, a sum of 75 gives
    // 100.
    for (int q = 0; q < 4; ++q)
        QCOMPARE(f.form->QuadrantScores[q], sums[q] * 100.0 / 75);

    // The thank-you screen.
    for (QWidget *gone : {static_cast<QWidget *>(f.form->ui->gbQuestions), static_cast<QWidget *>(f.form->ui->gbAnswer),
                          static_cast<QWidget *>(f.form->ui->bbContinue), static_cast<QWidget *>(f.form->ui->sbShotInstr),
                          static_cast<QWidget *>(f.form->ui->gbInstrAdd)})
        QVERIFY2(gone->isHidden(), qPrintable(gone->objectName()));
    QVERIFY(f.form->ui->gbInstr->isVisible());
    Memo *thanks = f.form->ui->mInstruction;
    QCOMPARE(thanks->lines(), QStringList({"", "", "Ответы на вопросы закончены.", "Спасибо за работу."}));
    QCOMPARE(thanks->font().pointSize(), 24);
    QVERIFY(thanks->font().bold());
    // QFontInfo reports the font in use, while font() reports the one requested, so this also
    // fails if Qt falls back to another face.
    QCOMPARE(QFontInfo(thanks->font()).family(), standInFace(QStringLiteral("Courier New")));
    QCOMPARE(thanks->palette().color(QPalette::Text), QColor(Qt::blue));
    QVERIFY(thanks->centred());
    // The order counts: the finish sound is started first, then the pointer is moved.
    QCOMPARE(f.workstation.calls.mid(f.workstation.calls.size() - 2),
             QStringList({"playSound ID_Finish", "moveMouseTo 0 0"}));

    // No key does anything any more.
    const QStringList callsBefore = f.workstation.calls;
    // These keys do have an effect in earlier phases: Esc, for one, closes the window before the
    // entry screen.
    for (Qt::Key key : {Qt::Key_1, Qt::Key_Return, Qt::Key_Escape, Qt::Key_5})
        f.key(key);
    QCOMPARE(f.form->CurrentItem, 88);
    QCOMPARE(f.form->TestPhase(), 4);
    QVERIFY(f.form->isVisible());
    QCOMPARE(f.workstation.calls, callsBefore);
}

// The same run with the mouse. The clock stands still here, so no times are compared.
void TestRun::wholeTestByMouse()
{
    openAbout();
    QTest::mouseClick(okButton(), Qt::LeftButton);
    QTest::mouseClick(f.form->ui->EditUser, Qt::LeftButton);
    // Two blanks are enough for the code, so the empty name alone keeps the window in phase 1
    // below.
    FormFixture::type(f.form->ui->EditUser, QStringLiteral("  "));
    QTest::mouseClick(f.form->ui->BtnEnter, Qt::LeftButton);
    QCOMPARE(f.form->TestPhase(), 1);
    FormFixture::type(f.form->ui->EditPassword, QStringLiteral("Петров П."));
    QTest::mouseClick(f.form->ui->BtnEnter, Qt::LeftButton);
    QCOMPARE(f.form->TestPhase(), 2);
    QTest::mouseClick(f.form->ui->bbContinue, Qt::LeftButton);
    for (int item = 1; item <= 87; ++item) {
        // Continue must be off again on a new item, or the respondent could pass it without an
        // answer.
        QVERIFY(!f.form->ui->bbContinue->isEnabled());
        QTest::mouseClick(f.form->AnswerButtons(chosenPointFor(item)), Qt::LeftButton);
        QCOMPARE(textColour(f.form->AnswerButtons(chosenPointFor(item))), QColor(Qt::red));
        QTest::mouseClick(f.form->ui->bbContinue, Qt::LeftButton);
    }
    QCOMPARE(f.form->TestPhase(), 4);
    for (int item = 1; item <= 87; ++item)
        QCOMPARE(int(f.form->TestResults[item].answer), chosenPointFor(item));
}

// The rows stand on both sides of the changes: 60 and 61 for part 2, 73 to 75 for the two items
// with scales of their own, 76 for part 3. Qt Test calls this before init builds the window, so
// the layout's own text cannot be read here and a marker word takes its place.
void TestRun::screensFollowTheParts_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("questionsTitle");
    QTest::addColumn<QString>("instructionTitle");
    QTest::addColumn<QString>("instruction"); // "part1" for the layout's own text
    QTest::addColumn<QStringList>("captions");

    const QString p1 = QStringLiteral("Панель вопросов. Часть 1."), p2 = QStringLiteral("Панель вопросов. Часть 2."),
                  p3 = QStringLiteral("Панель вопросов. Часть 3.");
    const QString i1 = QStringLiteral("Инструкция к вопросам. Часть 1."),
                  i2 = QStringLiteral("Инструкция к вопросам. Часть 2."),
                  i3 = QStringLiteral("Инструкция к вопросам. Часть 3.");
    const QString part2 = QString::fromUtf8(Resource::Part2Instruction);
    const QString part3 = QString::fromUtf8(Resource::Part3Instruction);
    QTest::newRow("instruction screen") << 0 << p1 << i1 << "part1" << textsOf(Resource::AgreementLabels);
    QTest::newRow("1") << 1 << p1 << i1 << "part1" << textsOf(Resource::AgreementLabels);
    QTest::newRow("60") << 60 << p1 << i1 << "part1" << textsOf(Resource::AgreementLabels);
    QTest::newRow("61") << 61 << p2 << i2 << part2 << textsOf(Resource::EffectivenessLabels);
    QTest::newRow("73") << 73 << p2 << i2 << part2 << textsOf(Resource::EffectivenessLabels);
    // Items 74 and 75 keep the titles of part 2, but their instruction panel is empty and their
    // captions differ from each other and from the rest of the part.
    QTest::newRow("74") << 74 << p2 << i2 << QString() << textsOf(Resource::CareerLevelLabels);
    QTest::newRow("75") << 75 << p2 << i2 << QString() << textsOf(Resource::RankLabels);
    QTest::newRow("76") << 76 << p3 << i3 << part3 << textsOf(Resource::ImportanceLabels);
    QTest::newRow("87") << 87 << p3 << i3 << part3 << textsOf(Resource::ImportanceLabels);
}

void TestRun::screensFollowTheParts()
{
    QFETCH(int, item);
    QFETCH(QString, questionsTitle);
    QFETCH(QString, instructionTitle);
    QFETCH(QString, instruction);
    QFETCH(QStringList, captions);

    // Read before the first step, because a later part replaces this text.
    const QString part1 = f.form->ui->meInstrAdd->text();
    stepToItem(item);
    QCOMPARE(f.form->ui->gbQuestions->title(), questionsTitle);
    QCOMPARE(f.form->ui->gbInstrAdd->title(), instructionTitle);
    QCOMPARE(f.form->ui->meInstrAdd->text(), instruction == QLatin1String("part1") ? part1 : instruction);
    QCOMPARE(captionsOf(f.form.get()), captions);
    QCOMPARE(f.form->ui->mQuestion->text(), item ? Resource::ItemTexts[item] : QString());
    QVERIFY(f.form->ui->gbInstr->isVisible());
    if (item) {
        QVERIFY(!f.form->ui->bbContinue->isEnabled());
        QCOMPARE(f.form->statusText(),
                 QStringLiteral("Для выбора оценки используйте соответствующие кнопки на панели [Шкала ответов]"));
        // Past item 1 this shows that the button of the previous answer was released on the way.
        for (int i = 1; i <= 5; ++i)
            QVERIFY(!f.form->AnswerButtons(i)->isChecked());
    }
}

// Empty means no characters at all: a single blank passes, since the fields are not trimmed.
void TestRun::subjectEntryAsksForTheNameFirst_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("starts");
    QTest::newRow("both empty") << "" << "" << false;
    QTest::newRow("only the code") << "A-1" << "" << false;
    // The focus still goes to the name field, though here it is the code that is missing.
    QTest::newRow("only the name") << "" << "Иванов" << false;
    QTest::newRow("blanks count as filled") << " " << "   " << true;
    QTest::newRow("both filled") << "A-1" << "Иванов" << true;
}

void TestRun::subjectEntryAsksForTheNameFirst()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(bool, starts);
    toSubjectEntry();
    f.form->ui->EditUser->setText(code);
    f.form->ui->EditPassword->setText(name);
    // Starting from the code field makes the move to the name field a real change of focus.
    f.form->ui->EditUser->setFocus();
    f.key(Qt::Key_Return);
    QCOMPARE(f.form->TestPhase(), starts ? 2 : 1);
    if (!starts)
        QCOMPARE(f.form->focusWidget(), f.form->ui->EditPassword);
    else
        QCOMPARE(f.form->focusWidget(), f.form->ui->gbAnswer);
}

void TestRun::testStartBuildsTheScale()
{
    // Differs from the value set in init, so the start time matches only if it was read when the
    // test began, not when the window was built. startTest leaves the clock alone, hence the exact
    // comparison.
    now = 5'000'000;
    f.form->TestResults[3].time = 4.5; // from an earlier test: kept
    startTest();
    QCOMPARE(f.form->TestStartTime, ClockTime(5'000'000));
    QCOMPARE(f.form->CurrentItem, 0);
    QCOMPARE(f.form->TestResults[3].time, 4.5);
    for (int item = 1; item <= 87; ++item)
        QCOMPARE(int(f.form->TestResults[item].answer), 0);
    QCOMPARE(f.workstation.calls.last(), QStringLiteral("moveMouseTo 0 0"));
    QCOMPARE(f.form->statusText(),
             QStringLiteral("Для выбора оценки используйте соответствующие кнопки на панели [Шкала ответов]."));
    QVERIFY(f.form->ui->bbContinue->isEnabled());
    QCOMPARE(f.form->childAt(500, 300)->window(), f.form.get());
    // isAncestorOf is false for the widget itself, so hitting paTest directly needs its own
    // comparison.
    QVERIFY(f.form->ui->paTest->isAncestorOf(f.form->childAt(500, 600)) || f.form->childAt(500, 600) == f.form->ui->paTest);

    const QStringList captions = textsOf(Resource::AgreementLabels);
    for (int i = 1; i <= 5; ++i) {
        QToolButton *button = f.form->AnswerButtons(i);
        QCOMPARE(button->parentWidget(), f.form->ui->gbAnswer);
        // The columns are 198 apart, so the buttons start at x = 84, 282, 480, 678 and 876.
        QCOMPARE(button->geometry(), QRect(84 + 198 * (i - 1), 30, 40, 36));
        QCOMPARE(button->text(), QString::number(i));
        QVERIFY(!button->isChecked());
        // A click on a button leaves the keyboard focus where it was, which after the start is
        // gbAnswer.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        // Shown in the installed stand-in face, not in whatever Qt would fall back to.
        QCOMPARE(QFontInfo(button->font()).family(), standInFace(QStringLiteral("System")));
        QCOMPARE(button->font().pointSize(), 24);
        QVERIFY(button->font().bold());
        QCOMPARE(textColour(button), QColor(Qt::black));
        // An exclusive group keeps one button pressed at a time and does not let a second click
        // release it; choosingAgainReplacesTheAnswer depends on both.
        QVERIFY(button->group() && button->group()->exclusive());

        Memo *caption = f.form->AnswerCaptions(i);
        // Captions are 193 wide in steps of 198: the first ends at 201 and the second starts at
        // 206.
        QCOMPARE(caption->geometry(), QRect(8 + 198 * (i - 1), 96, 193, 57));
        QCOMPARE(caption->text(), captions.at(i - 1));
        QCOMPARE(QFontInfo(caption->font()).family(), standInFace(QStringLiteral("MS Sans Serif")));
        QCOMPARE(caption->font().pointSize(), 10);
        QVERIFY(caption->isReadOnly());
        QCOMPARE(caption->focusPolicy(), Qt::NoFocus);
        QVERIFY(caption->centred());
        QCOMPARE(caption->palette().color(QPalette::Base), QColor(Qt::white));
    }
}

void TestRun::keysBeforeTheEntryScreen()
{
    f.key(Qt::Key_Return); // nothing: the entry screen is not revealed yet
    QCOMPARE(f.form->TestPhase(), 0);
    QVERIFY(!f.form->SubjectMode);
    QVERIFY(!f.workstation.calls.contains(QStringLiteral("loadKeyboardLayout 00000419")));
    f.key(Qt::Key_Escape);
    QVERIFY(!f.form->isVisible());
}

// Sends keys to item 5 one after another without moving on, so a check depends on the state left
// by the keys before it.
void TestRun::keysDuringTheTest()
{
    stepToItem(5);
    f.key(Qt::Key_Return); // no choice yet
    QCOMPARE(f.form->CurrentItem, 5);
    f.key(Qt::Key_Escape); // the test is not ended by Esc
    QVERIFY(f.form->isVisible());
    f.key(Qt::Key_3, Qt::KeypadModifier); // keypad digits are not answers
    QVERIFY(!f.form->ui->bbContinue->isEnabled());
    // Shift or Ctrl with a digit still counts as the digit, unlike the keypad modifier.
    f.key(Qt::Key_2, Qt::ShiftModifier);
    QCOMPARE(int(f.form->TestResults[5].answer), 2);
    f.key(Qt::Key_4, Qt::ControlModifier);
    QCOMPARE(int(f.form->TestResults[5].answer), 4);
    QVERIFY(f.form->AnswerButtons(4)->isChecked() && !f.form->AnswerButtons(2)->isChecked());
    // Outside the scale of 1 to 5, so the 4 stays.
    f.key(Qt::Key_6);
    QCOMPARE(int(f.form->TestResults[5].answer), 4);
    QCOMPARE(f.form->statusText(),
             QStringLiteral("Для перехода к следующему пункту нажмите кнопку [Enter-Продолжение] или клавишу [Enter]."));
    // The keypad's Enter works, though its digits do not.
    f.key(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.form->CurrentItem, 6);
    QCOMPARE(int(f.form->TestResults[5].answer), 4);
}

void TestRun::enterOnAFocusedButtonPressesItOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("BtnEnter") << "BtnEnter";
    QTest::newRow("BtnExit") << "BtnExit";
    QTest::newRow("bbContinue") << "bbContinue";
}

void TestRun::enterOnAFocusedButtonPressesItOnce()
{
    QFETCH(QString, button);
    toSubjectEntry();
    f.form->ui->EditUser->setText(QStringLiteral("A"));
    f.form->ui->EditPassword->setText(QStringLiteral("B"));
    // Continue is used during the test, so the test is started first; the other two buttons are
    // pressed on the entry screen.
    if (button == QLatin1String("bbContinue")) {
        f.key(Qt::Key_Return);
        QCOMPARE(f.form->TestPhase(), 2);
    }
    auto *target = f.form->findChild<QPushButton *>(button);
    target->setFocus();
    // setFocus does not give the focus to a disabled widget, so this check proves that the Enter
    // below goes to the intended button.
    QCOMPARE(f.form->focusWidget(), target);
    f.key(Qt::Key_Return);
    if (button == QLatin1String("BtnEnter")) {
        QCOMPARE(f.form->TestPhase(), 2);
        QCOMPARE(f.form->CurrentItem, 0); // had the key gone on, Continue would have run too
    } else if (button == QLatin1String("BtnExit")) {
        QVERIFY(!f.form->isVisible());
    } else {
        QCOMPARE(f.form->CurrentItem, 1);
    }
}

// On the instruction screen a click just presses the button, as Qt does by itself, while a digit
// also colours it red. Neither stores an answer, since no item is current yet.
void TestRun::digitsOnTheInstructionScreenRecordNothing()
{
    startTest();
    QTest::mouseClick(f.form->AnswerButtons(2), Qt::LeftButton);
    QVERIFY(f.form->AnswerButtons(2)->isChecked());
    QCOMPARE(textColour(f.form->AnswerButtons(2)), QColor(Qt::black)); // no handler yet
    f.key(Qt::Key_3);
    QVERIFY(f.form->AnswerButtons(3)->isChecked());
    QCOMPARE(textColour(f.form->AnswerButtons(3)), QColor(Qt::red));
    QVERIFY(f.form->ui->bbContinue->isEnabled());
    for (int item = 1; item <= 87; ++item)
        QCOMPARE(int(f.form->TestResults[item].answer), 0);
    // Moving to item 1 releases the button and restores its colour, so a mark made on the
    // instruction screen is not taken for an answer.
    f.key(Qt::Key_Return);
    QCOMPARE(f.form->CurrentItem, 1);
    for (int i = 1; i <= 5; ++i) {
        QVERIFY(!f.form->AnswerButtons(i)->isChecked());
        QCOMPARE(textColour(f.form->AnswerButtons(i)), QColor(Qt::black));
    }
    // QCOMPARE allows a small difference between doubles, but against 0.0 it accepts nothing
    // except zero.
    QCOMPARE(f.form->TestResults[1].time, 0.0); // leaving the instruction screen records nothing
}

// The last choice before Continue stands: 2 and then 4 leaves 4, and the red colour moves with it.
void TestRun::choosingAgainReplacesTheAnswer()
{
    stepToItem(1);
    QTest::mouseClick(f.form->AnswerButtons(2), Qt::LeftButton);
    QTest::mouseClick(f.form->AnswerButtons(4), Qt::LeftButton);
    QCOMPARE(int(f.form->TestResults[1].answer), 4);
    QCOMPARE(textColour(f.form->AnswerButtons(2)), QColor(Qt::black));
    QCOMPARE(textColour(f.form->AnswerButtons(4)), QColor(Qt::red));
    QTest::mouseClick(f.form->AnswerButtons(4), Qt::LeftButton); // stays pressed
    QVERIFY(f.form->AnswerButtons(4)->isChecked());
    QCOMPARE(int(f.form->TestResults[1].answer), 4);
}

void TestRun::aboutBoxOpensOnlyFromTheWindowMenu()
{
    QVERIFY(!f.about->isVisible());
    f.form->WMSysCommand(0xF021); // a command near 1025's neighbours does nothing here
    // 1025 | 0x10000 is 66561, whose low 16 bits are still 1025, so the command must be matched on
    // its full value.
    f.form->WMSysCommand(1025 | 0x10000);
    QVERIFY(!f.about->isVisible());
    f.chooseFromWindowMenu("about");
    QVERIFY(f.about->isVisible());
    f.chooseFromWindowMenu("about"); // shown already: nothing
    QVERIFY(f.about->isVisible());
    QCOMPARE(f.form->TestPhase(), 0);
}

// Closing the box by another way than OK keeps phase 0 and the entry fields hidden, and the box
// can be opened again.
void TestRun::aboutBoxClosedBeforeOkLeavesTheWindowEmpty()
{
    openAbout();
    f.about->close();
    QVERIFY(!f.about->isVisible());
    QCOMPARE(f.form->TestPhase(), 0);
    QVERIFY(f.form->ui->GroupBoxUser->isHidden() && f.form->ui->BtnEnter->isHidden());
    openAbout();
    QVERIFY(f.about->isVisible());
}

// OK opens subject entry in phase 0, so when pressed in mid-test or after the finish it must do no
// more than close the box.
void TestRun::aboutBoxOkAfterTheStartLosesNothing()
{
    stepToItem(3);
    f.key(Qt::Key_2);
    openAbout();
    okButton()->click();
    QVERIFY(!f.about->isVisible());
    QCOMPARE(f.form->TestPhase(), 2);
    QCOMPARE(f.form->CurrentItem, 3);
    QCOMPARE(int(f.form->TestResults[1].answer), chosenPointFor(1));
    QCOMPARE(int(f.form->TestResults[3].answer), 2);
    QVERIFY(f.form->AnswerButtons(2)->isChecked());
    // Counts the direct tool buttons of the answer group: a scale built a second time would raise
    // the number.
    QCOMPARE(f.form->ui->gbAnswer->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly).size(), 10);

    // Begins with item 3, whose choice is made again with the same point, 2, and stops when
    // CurrentItem reaches 88.
    while (f.form->CurrentItem <= 87)
        answerByKey(f.form->CurrentItem);
    QCOMPARE(f.form->TestPhase(), 4);
    openAbout();
    okButton()->click();
    QCOMPARE(f.form->TestPhase(), 4);
    QCOMPARE(f.form->ui->mInstruction->lines().last(), QStringLiteral("Спасибо за работу."));
}

QTEST_MAIN(TestRun)
#include "tst_testrun.moc"
