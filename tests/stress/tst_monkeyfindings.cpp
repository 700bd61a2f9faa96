// Faults the monkey found, each replayed in the fewest steps that show it.

#include "formfixture.h"

#include <QPushButton>

class MonkeyFindings : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { f.reset(); }

    void enterAfterAFinishWhileInactiveDoesNothing();

private:
    FormFixture f;
};

// Continue held the focus when the last item was left in a minimized window; the finish hid
// it but left it the window's focus widget, and Enter then pressed the hidden button: a second
// finish, item 89. The finish now puts the focus on the thank-you box.
void MonkeyFindings::enterAfterAFinishWhileInactiveDoesNothing()
{
    f.build();
    f.form->WMSysCommand(Platform::ScAbout);
    f.about->findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
    f.form->ui->EditUser->setText(QStringLiteral("A-17"));
    f.form->ui->EditPassword->setText(QStringLiteral("Иванов И.И."));
    f.key(Qt::Key_Return);
    f.key(Qt::Key_Return);
    while (f.form->CurrentItem < 87) {
        f.key(Qt::Key_3);
        f.key(Qt::Key_Return);
    }
    f.key(Qt::Key_3);
    f.form->ui->bbContinue->setFocus();

    f.chooseFromWindowMenu("minimize");
    QTest::qWait(50);
    QTest::mouseClick(f.form->ui->bbContinue, Qt::LeftButton);
    QCOMPARE(f.form->TestPhase(), 4);
    QCOMPARE(f.form->focusWidget(), f.form->ui->mInstruction);
    f.chooseFromWindowMenu("maximize");
    f.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.form.get()));

    const QStringList calls = f.workstation.calls;
    f.key(Qt::Key_Return);
    QCOMPARE(f.form->CurrentItem, 88);
    QCOMPARE(f.form->TestPhase(), 4);
    QCOMPARE(f.workstation.calls, calls); // no second finish sound, the pointer left alone
}

QTEST_MAIN(MonkeyFindings)
#include "tst_monkeyfindings.moc"
