/*
 * Tests the program's millisecond clock and the conversion of two of its readings into seconds.
 * The table-driven test hands pairs of readings straight to ElapsedSeconds, while the other two go
 * through Time(), with a replaced clock source and then with the real one. A replaced source
 * outlives the function that set it, so it has to be removed again after each test.
 */
#include "results.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

constexpr ClockTime MsPerDay = 24 * 60 * 60 * 1000;

// A reading of a millisecond clock that started counting at midnight of day 0.
constexpr ClockTime reading(int day, int hours, int minutes, int seconds, int ms)
{
    return day * MsPerDay + ((hours * 60 + minutes) * 60 + seconds) * 1000 + ms;
}

} // namespace

class ProgramClockTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function, even a failed one, so a source that refers to a
    // local variable is not left behind.
    void cleanup() { setClockSourceForTesting({}); }

    void elapsedSeconds_isTheDifferenceOfTwoReadings_data();
    void elapsedSeconds_isTheDifferenceOfTwoReadings();
    void time_readsTheTestSourceWhileOneIsSet();
    void time_withoutTestSource_countsRealMilliseconds();
};

void ProgramClockTest::elapsedSeconds_isTheDifferenceOfTwoReadings_data()
{
    QTest::addColumn<ClockTime>("start");
    QTest::addColumn<ClockTime>("stop");
    QTest::addColumn<double>("seconds");

    QTest::newRow("across the full hour")
        << reading(0, 10, 59, 59, 900) << reading(0, 11, 0, 0, 100) << 0.2;
    QTest::newRow("across midnight")
        << reading(0, 23, 59, 59, 900) << reading(1, 0, 0, 0, 100) << 0.2;
    QTest::newRow("one millisecond")
        << reading(3, 12, 0, 0, 0) << reading(3, 12, 0, 0, 1) << 0.001;
    QTest::newRow("no time at all") << reading(2, 8, 30, 0, 0) << reading(2, 8, 30, 0, 0) << 0.0;
    QTest::newRow("minutes and milliseconds")
        << reading(0, 9, 15, 10, 250) << reading(0, 9, 17, 40, 5) << 149.755;
    // From 22:00 to 01:00 two dates later is 2 + 24 + 1 = 27 hours, or 97200 seconds.
    QTest::newRow("a long test spanning two days")
        << reading(5, 22, 0, 0, 0) << reading(7, 1, 0, 0, 0) << 97200.0;
}

void ProgramClockTest::elapsedSeconds_isTheDifferenceOfTwoReadings()
{
    QFETCH(ClockTime, start);
    QFETCH(ClockTime, stop);
    QFETCH(double, seconds);

    QCOMPARE(ElapsedSeconds(start, stop), seconds);
}

void ProgramClockTest::time_readsTheTestSourceWhileOneIsSet()
{
    ClockTime now = reading(0, 23, 59, 59, 900);
    setClockSourceForTesting([&now] { return now; });

    const ClockTime start = Time();
    QCOMPARE(start, reading(0, 23, 59, 59, 900));
    // The source holds now by reference, so this assignment moves the clock.
    now = reading(1, 0, 0, 0, 100);
    QCOMPARE(ElapsedSeconds(start, Time()), 0.2);
}

void ProgramClockTest::time_withoutTestSource_countsRealMilliseconds()
{
    setClockSourceForTesting([] { return ClockTime(-1); });
    QCOMPARE(Time(), ClockTime(-1));
    setClockSourceForTesting({});

    QElapsedTimer outer;
    outer.start();
    const ClockTime first = Time();
    QTest::qWait(50);
    const ClockTime second = Time();
    const qint64 outerMs = outer.elapsed();

    // The two readings lie inside the outer interval and at least 50 ms apart.
    const qint64 readMs = second - first;
    // The margins of one millisecond allow for readings cut to whole milliseconds at either end.
    QVERIFY2(readMs >= 49 && readMs <= outerMs + 1,
             qPrintable(QStringLiteral("%1 ms read, %2 ms passed").arg(readMs).arg(outerMs)));
}

QTEST_GUILESS_MAIN(ProgramClockTest)
#include "tst_programclock.moc"
