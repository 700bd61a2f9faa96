/*
 * Checks Platform::normalisedMouseCoordinate against a table: the _data slot fills the rows, and
 * Qt Test runs the slot of the same name once for each.
 */
#include "absolutemouse.h"

#include <QTest>

class AbsoluteMouse : public QObject
{
    Q_OBJECT
private slots:
    void pixelMapsToNormalisedCoordinate_data();
    void pixelMapsToNormalisedCoordinate();
};

void AbsoluteMouse::pixelMapsToNormalisedCoordinate_data()
{
    QTest::addColumn<unsigned>("pixel");
    QTest::addColumn<unsigned>("extent");
    // The values streamed into a row must have exactly the column's type, hence the u and L
    // suffixes.
    QTest::addColumn<long>("expected");
    QTest::newRow("origin on 1024") << 0u << 1024u << 0L;
    QTest::newRow("origin on 1920") << 0u << 1920u << 0L;
    QTest::newRow("origin on 800") << 0u << 800u << 0L;
    QTest::newRow("origin on 1") << 0u << 1u << 0L;
    // Expected values are pixel × 65535 / extent, rounded, so a pixel equal to the extent gives
    // 65535.
    QTest::newRow("right edge is full range") << 1024u << 1024u << 65535L;
    QTest::newRow("half to even, up") << 512u << 1024u << 32768L;   // 32767.5
    QTest::newRow("rounds down below half") << 1u << 1024u << 64L;  // 63.999
    QTest::newRow("rounds up above half") << 100u << 1920u << 3413L; // 3413.28
    // Rounding halves up would give 10923 here; the tie goes to the even 10922.
    QTest::newRow("half to even, down") << 1u << 6u << 10922L;      // 10922.5
    QTest::newRow("no screen") << 10u << 0u << 0L;
}

void AbsoluteMouse::pixelMapsToNormalisedCoordinate()
{
    QFETCH(unsigned, pixel);
    QFETCH(unsigned, extent);
    QFETCH(long, expected);
    QCOMPARE(Platform::normalisedMouseCoordinate(pixel, extent), expected);
}

QTEST_GUILESS_MAIN(AbsoluteMouse)
#include "tst_absolutemouse.moc"
