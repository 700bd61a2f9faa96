/*
 * Makes random keys, texts, mouse actions and clipboard contents, and sends all but the last to a
 * window through QTest. The key methods each pick a key, modifiers and text and hand them to
 * press(), which decides between a full click, a lone press and a lone release; clickIn() makes
 * the same kind of choice for the mouse. Whatever is sent comes back as a line of text, so that a
 * run can be followed step by step. All choices go through below() and chance(), and the code
 * indexes its lists with below(n), so that must stay within 0 to n - 1.
 */
#include "monkeyinput.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace {

// Every key a keyboard can send, as Qt names it.
const std::vector<int> &allKeys()
{
    // Built once, on the first call; later calls share the same list.
    static const std::vector<int> keys = [] {
        std::vector<int> k;
        for (int key = Qt::Key_Space; key <= Qt::Key_AsciiTilde; ++key)
            k.push_back(key);
        for (int key = Qt::Key_nobreakspace; key <= Qt::Key_ydiaeresis; ++key)
            k.push_back(key);
        // Walked by number, so values between the named keys go in as well, and so do the modifier
        // keys themselves.
        for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key)
            k.push_back(key);
        for (int key : {Qt::Key_Back, Qt::Key_Forward, Qt::Key_VolumeUp, Qt::Key_MediaPlay,
                        Qt::Key_HomePage, Qt::Key_Launch0, Qt::Key_AltGr, Qt::Key_Multi_key,
                        Qt::Key_Mode_switch, Qt::Key_Dead_Grave, Qt::Key_Cancel, Qt::Key_Sleep,
                        Qt::Key_unknown})
            k.push_back(key);
        return k;
    }();
    return keys;
}

// Texts that typing in other scripts and input methods produce.
const QStringList &hostileTexts()
{
    // Some entries are broken on purpose: 0xd83d is half a surrogate pair, and QChar(0) makes a
    // text of length one, not an empty one. Of all these, only "1" and "5" get a real key code in
    // textKey().
    static const QStringList texts = {
        QStringLiteral("ж"), QStringLiteral("Ё"), QStringLiteral("й"), QStringLiteral("Щ"),
        QStringLiteral("ש"), QStringLiteral("ل"), QStringLiteral("مرحبا"), QStringLiteral("\u200f"),
        QStringLiteral("\u202e"), QStringLiteral("\u200d"), QStringLiteral("\u0301"),
        QString::fromUtf8("\xf0\x9f\x98\x80"), QString::fromUtf8("\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb"),
        QString(QChar(0xd83d)), QString(QChar(0xfeff)), QString(QChar(0xfffd)), QString(QChar(0xe000)),
        QString(QChar(0)), QStringLiteral("\x01"), QStringLiteral("\x1b"), QStringLiteral("\x7f"),
        QStringLiteral("\t"), QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
        QStringLiteral("   "), QStringLiteral("\u3000"), QStringLiteral("漢字"), QStringLiteral("1"),
        QStringLiteral("5"),
    };
    return texts;
}

// The text a key gives under X11 and Windows: control characters with Ctrl, upper case with
// Shift, none for the keys that type nothing.
QString textFor(int key, Qt::KeyboardModifiers mods)
{
    // Comes first, so Alt or Meta silences every key, Ctrl+Alt+A included.
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return QString();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Ctrl+A gives 1 and Ctrl+Z gives 26; Ctrl wins when Shift is held too.
        if (mods & Qt::ControlModifier)
            return QString(QChar(key - Qt::Key_A + 1));
        // Qt's letter codes are the upper-case ones: Key_A is 65, and adding 32 gives 97, 'a'.
        return QString(QChar(mods & Qt::ShiftModifier ? key : key + 32));
    }
    // Digits and signs keep their own character whatever Shift or Ctrl say, so Shift+1 still gives
    // "1".
    if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis)
        return QString(QChar(key));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Tab:
        return QStringLiteral("\t");
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    case Qt::Key_Delete:
        return QStringLiteral("\x7f");
    default:
        return QString();
    }
}

// Writes the text as UTF-16 code units, so that invisible or broken characters can be read in the
// log: "й" becomes U+0439, and an emoji outside the basic plane shows as two units.
QString describe(const char *what, int key, Qt::KeyboardModifiers mods, const QString &text)
{
    QString codes;
    for (const QChar c : text)
        codes += QStringLiteral(" U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return QStringLiteral("%1 key 0x%2 mods 0x%3 text[%4]")
        .arg(QLatin1String(what))
        .arg(key, 0, 16)
        .arg(uint(mods), 0, 16)
        .arg(codes.trimmed());
}

} // namespace

// Each modifier is drawn on its own, so several can be held together, or none.
Qt::KeyboardModifiers MonkeyInput::modifiers()
{
    Qt::KeyboardModifiers mods;
    if (chance(150))
        mods |= Qt::ShiftModifier;
    if (chance(80))
        mods |= Qt::ControlModifier;
    if (chance(50))
        mods |= Qt::AltModifier;
    if (chance(20))
        mods |= Qt::MetaModifier;
    if (chance(20))
        mods |= Qt::KeypadModifier;
    return mods;
}

// Of the 100 values drawn, 0 to 89 send press and release together, 90 to 94 only the press and 95
// to 99 only the release. The text is sent as given, even if it does not fit the key.
QString MonkeyInput::press(QWindow *window, int key, Qt::KeyboardModifiers mods, const QString &text)
{
    const int how = below(100);
    if (how < 90) {
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key(key), text, mods);
        return describe("click", key, mods, text);
    }
    if (how < 95) {
        // Held down: the release comes with some later key.
        QTest::sendKeyEvent(QTest::Press, window, Qt::Key(key), text, mods);
        return describe("press", key, mods, text);
    }
    // Nothing checks that this key is down, so the window can get a release without a press.
    QTest::sendKeyEvent(QTest::Release, window, Qt::Key(key), text, mods);
    return describe("release", key, mods, text);
}

QString MonkeyInput::anyKey(QWindow *window)
{
    const std::vector<int> &keys = allKeys();
    const int key = keys[std::size_t(below(int(keys.size())))];
    const Qt::KeyboardModifiers mods = modifiers();
    return press(window, key, mods, textFor(key, mods));
}

QString MonkeyInput::textKey(QWindow *window)
{
    const QStringList &texts = hostileTexts();
    const QString text = texts.at(below(int(texts.size())));
    const bool ascii = text.size() == 1 && text.at(0).unicode() >= 0x20 && text.at(0).unicode() < 0x7f;
    // Qt's key codes for letters are upper case, hence toUpper(). Other texts have no key of their
    // own and go with Key_unknown, as from an input method, so only the text tells the receiver
    // what was typed.
    const int key = ascii ? text.at(0).toUpper().unicode() : int(Qt::Key_unknown);
    return press(window, key, chance(100) ? modifiers() : Qt::NoModifier, text);
}

QString MonkeyInput::digitKey(QWindow *window)
{
    // Either any digit from 0 to 9, or one from 1 to 5: below(5) gives 0 to 4, and the 1 moves it
    // up.
    const int digit = chance(50) ? below(10) : 1 + below(5);
    const Qt::KeyboardModifiers mods = chance(700) ? Qt::KeyboardModifiers() : modifiers();
    return press(window, Qt::Key_0 + digit, mods, textFor(Qt::Key_0 + digit, mods));
}

QString MonkeyInput::enterKey(QWindow *window)
{
    const bool keypad = chance(200);
    const Qt::KeyboardModifiers mods =
        (keypad ? Qt::KeypadModifier : Qt::NoModifier) | (chance(100) ? modifiers() : Qt::NoModifier);
    // The text is fixed here, not taken from textFor(), so Enter carries "\r" even with Alt or
    // Meta, where textFor() would give none.
    return press(window, keypad ? Qt::Key_Enter : Qt::Key_Return, mods, QStringLiteral("\r"));
}

// Three usual ways to ask for a menu from the keyboard: Alt+Space, the Menu key and Shift+F10.
// None of them carries text.
QString MonkeyInput::windowMenuKey(QWindow *window)
{
    switch (below(3)) {
    case 0:
        return press(window, Qt::Key_Space, Qt::AltModifier, QString());
    case 1:
        return press(window, Qt::Key_Menu, Qt::NoModifier, QString());
    default:
        return press(window, Qt::Key_F10, Qt::ShiftModifier, QString());
    }
}

QString MonkeyInput::clickIn(QWidget *widget)
{
    QWidget *top = widget->window();
    // Null until the top-level widget has its native window, so the window must have been created
    // before this is called. Events go to the window, not the widget, and Qt itself finds what
    // lies under the point.
    QWindow *window = top->windowHandle();
    const QRect area = widget->rect();
    // A window is hit anywhere, a few pixels beyond its edges included; a control mostly inside.
    const int margin = widget == top ? 8 : 0;
    // With a window 100 wide and a margin of 8, below(116) gives 0 to 115, so x runs from -8 to
    // 107; a control of that width gets 0 to 99.
    const QPoint local(area.left() - margin + below(area.width() + 2 * margin),
                       area.top() - margin + below(area.height() + 2 * margin));
    const QPoint pos = widget->mapTo(top, local);

    Qt::MouseButton button = Qt::LeftButton;
    const int which = below(100);
    // 0 to 79 keep the left button, 80 to 89 are right, 90 to 96 middle and 97 to 99 back.
    if (which >= 80)
        button = which < 90 ? Qt::RightButton : which < 97 ? Qt::MiddleButton : Qt::BackButton;
    const Qt::KeyboardModifiers mods = chance(850) ? Qt::KeyboardModifiers() : modifiers();

    const QString where = QStringLiteral("%1 at %2,%3 of %4 button %5 mods 0x%6")
                              .arg(widget->objectName())
                              .arg(pos.x())
                              .arg(pos.y())
                              .arg(top->objectName())
                              .arg(int(button))
                              .arg(uint(mods), 0, 16);
    const int how = below(100);
    if (how < 85) {
        QTest::mouseClick(window, button, mods, pos);
        return QStringLiteral("click ") + where;
    }
    if (how < 93) {
        QTest::mouseDClick(window, button, mods, pos);
        return QStringLiteral("double click ") + where;
    }
    // The button stays down after this, so later mouse actions may arrive in the middle of a drag.
    if (how < 97) {
        QTest::mousePress(window, button, mods, pos);
        return QStringLiteral("press ") + where;
    }
    QTest::mouseRelease(window, button, mods, pos);
    return QStringLiteral("release ") + where;
}

// Only builds the text; putting it on the clipboard is left to the caller. One to six parts are
// joined, so names, line breaks, blanks and odd characters mix in any order.
QString MonkeyInput::clipboardText()
{
    QString text;
    const int parts = 1 + below(6);
    for (int i = 0; i < parts; ++i) {
        switch (below(6)) {
        case 0:
            text += QStringLiteral("Иванов И.И.");
            break;
        case 1:
            text += QStringLiteral("\r\n");
            break;
        case 2:
            text += QStringLiteral("   ");
            break;
        case 3:
            text += hostileTexts().at(below(int(hostileTexts().size())));
            break;
        case 4:
            text += QStringLiteral("A-17\n");
            break;
        default:
            // One repeated letter, 200 or 20000 times; six long parts make 120000 characters, the
            // most this can return.
            text += QString(chance(50) ? 20000 : 200, QChar(chance(500) ? u'ы' : u'x'));
            break;
        }
    }
    return text;
}
