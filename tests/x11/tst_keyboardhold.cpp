// When the layout the program wants is put in force, and how far it is held against a desktop's
// keyboard tool, on a keyboard that is only a flag: the program's puts set it, the "tool" clears
// it.

#include "x11/keyboardhold.h"

#include <QTest>

using Platform::KeyboardHold;

class TestKeyboardHold : public QObject
{
    Q_OBJECT

    bool active = false;
    bool inForce = false;
    int puts = 0;
    std::unique_ptr<KeyboardHold> hold;

    // A desktop's tool changes the group, and the change is seen.
    void toolChangesGroup()
    {
        inForce = false;
        hold->keyboardChanged();
    }

private slots:
    void init()
    {
        active = false;
        inForce = false;
        puts = 0;
        hold = std::make_unique<KeyboardHold>(KeyboardHold::Actions{
            [this] { return active; }, [this] { return inForce; }, [this] {
                ++puts;
                inForce = true;
            }});
    }

    void inactive_putOnlyOnceActive_andChangesMeanwhileLeftAlone()
    {
        hold->want();
        toolChangesGroup(); // in another window: the operator's business
        QTest::qWait(int(KeyboardHold::ActivationSettle.count()) * 2);
        QCOMPARE(puts, 0);

        active = true;
        hold->activationChanged();
        QCOMPARE(puts, 0); // the tool first takes in the focus change
        QTRY_COMPARE(puts, 1);

        active = false;
        hold->activationChanged();
        toolChangesGroup();
        QTest::qWait(50);
        QCOMPARE(puts, 1);
    }

    void active_putAtOnce_andEachChangeAnswered_aFewTimesAtMost()
    {
        active = true;
        hold->want();
        QCOMPARE(puts, 1);
        for (int change = 1; change <= KeyboardHold::MaxAnswers + 3; ++change) {
            toolChangesGroup();
            QTest::qWait(int(KeyboardHold::ChangeSettle.count()) * 2);
        }
        QCOMPARE(puts, 1 + KeyboardHold::MaxAnswers);
        QVERIFY(!inForce); // the tool has the last word: no fight for ever

        // A layout asked for anew is put, and held again.
        hold->want();
        QCOMPARE(puts, 2 + KeyboardHold::MaxAnswers);
        toolChangesGroup();
        QTRY_COMPARE(puts, 3 + KeyboardHold::MaxAnswers);
    }

    void changeGoneBeforeItSettles_notAnswered()
    {
        // A tool that types one key in its own layout and locks the group back.
        active = true;
        hold->want();
        toolChangesGroup();
        inForce = true;
        QTest::qWait(int(KeyboardHold::ChangeSettle.count()) * 2);
        QCOMPARE(puts, 1);
    }

    void layoutKey_standsWhileActive_operatorsBusinessElsewhere()
    {
        active = true;
        hold->want();
        inForce = false; // the respondent's layout key
        hold->switchedAtTheKeyboard();
        hold->keyboardChanged(); // a tool's change after it is left alone as well
        QTest::qWait(int(KeyboardHold::ChangeSettle.count()) * 2);
        QCOMPARE(puts, 1);
        hold->want(); // the program asks again
        QCOMPARE(puts, 2);

        // Pressed in another window: once the program is active again its layout is put.
        active = false;
        hold->activationChanged();
        inForce = false;
        hold->switchedAtTheKeyboard();
        active = true;
        hold->activationChanged();
        QTRY_COMPARE(puts, 3);
    }

    void released_nothingHeld()
    {
        active = true;
        hold->want();
        hold->release();
        toolChangesGroup();
        QTest::qWait(int(KeyboardHold::ChangeSettle.count()) * 2);
        QCOMPARE(puts, 1);
    }

    void neverActive_putAfterAWhileAnyway()
    {
        hold->want();
        QTest::qWait(int(KeyboardHold::NeverActive.count()) / 2);
        QCOMPARE(puts, 0);
        QTRY_COMPARE_WITH_TIMEOUT(puts, 1, int(KeyboardHold::NeverActive.count()) * 2);
    }
};

QTEST_GUILESS_MAIN(TestKeyboardHold)
#include "tst_keyboardhold.moc"
