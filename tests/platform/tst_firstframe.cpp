// What waits for the main window's first frame runs once that frame has been painted, in the
// order asked, and at once after it; a window that is never exposed holds nothing up for long.

#include "firstframe.h"

#include <QTest>
#include <QWidget>

namespace {

class CountedPaints : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class FirstFrameTest : public QObject
{
    Q_OBJECT
private slots:
    void actionsRunAfterThePaintInOrder();
    void withoutAnExposedWindowActionsRunAfterTheTimeout();
    void cancelledActionsNeverRun();
};

void FirstFrameTest::actionsRunAfterThePaintInOrder()
{
    Platform::FirstFrame frame;
    CountedPaints window;
    QList<int> paintsSeen;
    frame.run([&] { paintsSeen << window.paints; }); // asked before the window is shown
    window.resize(200, 100);
    window.show();
    frame.watch(&window);
    frame.run([&] { paintsSeen << -window.paints; });
    QVERIFY(paintsSeen.isEmpty());
    QTRY_COMPARE(paintsSeen.size(), 2);
    QVERIFY(paintsSeen[0] >= 1);
    QCOMPARE(-paintsSeen[1], paintsSeen[0]);
    bool ranAtOnce = false;
    frame.run([&] { ranAtOnce = true; });
    QVERIFY(ranAtOnce);
}

void FirstFrameTest::withoutAnExposedWindowActionsRunAfterTheTimeout()
{
    Platform::FirstFrame frame;
    QWidget hidden; // never shown: no expose
    hidden.winId();
    frame.watch(&hidden);
    bool ran = false;
    frame.run([&] { ran = true; });
    QTest::qWait(100); // events handled: nothing painted, so nothing run yet
    QVERIFY(!ran);
    QTRY_VERIFY_WITH_TIMEOUT(ran, 5000);
}

void FirstFrameTest::cancelledActionsNeverRun()
{
    Platform::FirstFrame frame;
    bool ran = false;
    frame.run([&] { ran = true; });
    frame.cancel();
    QTest::qWait(1500);
    QVERIFY(!ran);
}

QTEST_MAIN(FirstFrameTest)
#include "tst_firstframe.moc"
