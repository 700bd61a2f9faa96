/*
 * Checks virtualKeyOf with a table of key presses for each key source. The _data slot holds the
 * inputs and the expected code, and Qt Test runs the other slot once per row. The rows cover each
 * branch of the function and the edges of the digit range.
 */
#include "virtualkey.h"

#include <QTest>

class VirtualKeys : public QObject
{
    Q_OBJECT
private slots:
    void keyPressMapsToVirtualKey_data();
    void keyPressMapsToVirtualKey();
};

void VirtualKeys::keyPressMapsToVirtualKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<quint32>("nativeVirtualKey");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("expected");

    // Enums and modifiers travel through the table as plain ints, so the columns need no metatype
    // of their own; the test slot casts them back.
    const int x11 = int(KeySource::X11), win = int(KeySource::Windows), other = int(KeySource::Other);
    const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
              keypad = Qt::KeypadModifier;
    // X11: the main keyboard's digits by position, whatever the typed character.
    QTest::newRow("x11 1") << int(Qt::Key_1) << none << 10u << 0u << x11 << 0x31;
    QTest::newRow("x11 5") << int(Qt::Key_5) << none << 14u << 0u << x11 << 0x35;
    QTest::newRow("x11 shift+1 types !") << int(Qt::Key_Exclam) << shift << 10u << 0u << x11 << 0x31;
    // The Qt key says nothing here, so the answer rests on the keycode alone: 0x31 + (12 - 10) =
    // 0x33.
    QTest::newRow("x11 russian shift+3 types №") << int(Qt::Key_unknown) << shift << 12u << 0u << x11 << 0x33;
    QTest::newRow("x11 ctrl+4") << int(Qt::Key_4) << ctrl << 13u << 0u << x11 << 0x34;
    // Keycode 15 is the first past the digit range, and the X11 branch ends there with 0.
    QTest::newRow("x11 6 is no answer") << int(Qt::Key_6) << none << 15u << 0u << x11 << 0;
    // The keypad modifier skips the position check, so the Qt key picks the code: 0x61 + 0.
    QTest::newRow("x11 keypad 1") << int(Qt::Key_1) << keypad << 87u << 0u << x11 << 0x61;
    // Key_End lies outside Key_1..Key_5, so the keypad key gives 0 when it does not type a digit.
    QTest::newRow("x11 keypad 3 as End") << int(Qt::Key_End) << keypad << 89u << 0u << x11 << 0;
    QTest::newRow("x11 Return") << int(Qt::Key_Return) << none << 36u << 0u << x11 << 13;
    QTest::newRow("x11 keypad Enter") << int(Qt::Key_Enter) << keypad << 104u << 0u << x11 << 13;
    QTest::newRow("x11 Esc") << int(Qt::Key_Escape) << none << 9u << 0u << x11 << 27;
    // Scan code 0 means no position to read, so the Qt key decides: 0x31 + 1 = 0x32.
    QTest::newRow("x11 synthetic 2 without scan code") << int(Qt::Key_2) << none << 0u << 0u << x11 << 0x32;
    // Windows: the native code is the answer.
    QTest::newRow("win 3") << int(Qt::Key_3) << none << 4u << 0x33u << win << 0x33;
    // The native code is returned before the modifiers are looked at.
    QTest::newRow("win numpad 3") << int(Qt::Key_3) << keypad << 81u << 0x63u << win << 0x63;
    QTest::newRow("win Esc") << int(Qt::Key_Escape) << none << 1u << 27u << win << 27;
    // Nothing native (offscreen): the Qt key and modifiers.
    QTest::newRow("other 1") << int(Qt::Key_1) << none << 0u << 0u << other << 0x31;
    QTest::newRow("other shift+5") << int(Qt::Key_5) << shift << 0u << 0u << other << 0x35;
    QTest::newRow("other keypad 2") << int(Qt::Key_2) << keypad << 0u << 0u << other << 0x62;
    // Key_0 sits just below the accepted range.
    QTest::newRow("other 0") << int(Qt::Key_0) << none << 0u << 0u << other << 0;
    QTest::newRow("other letter") << int(Qt::Key_A) << none << 0u << 0u << other << 0;
    QTest::newRow("other Enter") << int(Qt::Key_Enter) << keypad << 0u << 0u << other << 13;
}

void VirtualKeys::keyPressMapsToVirtualKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(quint32, scanCode);
    QFETCH(quint32, nativeVirtualKey);
    QFETCH(int, source);
    QFETCH(int, expected);
    // The result is widened to int because QCOMPARE wants both sides of one type.
    QCOMPARE(int(virtualKeyOf(key, Qt::KeyboardModifiers(modifiers), scanCode, nativeVirtualKey,
                              KeySource(source))),
             expected);
}

QTEST_GUILESS_MAIN(VirtualKeys)
#include "tst_virtualkey.moc"
