#pragma once
// What the monkey throws at the program: random keys (any key, any modifiers, texts in any
// script and control characters), clicks with any button anywhere in a window, and texts for
// the clipboard. Everything comes from one seeded generator, so a run can be repeated.

#include <QPoint>
#include <QString>
#include <QtGlobal>

#include <random>

class QWidget;
class QWindow;

class MonkeyInput
{
public:
    explicit MonkeyInput(quint64 seed) : m_random(seed) {}

    int below(int n) { return int(m_random() % quint64(n)); }
    bool chance(int perMille) { return below(1000) < perMille; }

    Qt::KeyboardModifiers modifiers();

    // Any key of a keyboard, with the text a windowing system would give it.
    QString anyKey(QWindow *window);
    // A key press carrying a hostile text: another script, an emoji, control or format
    // characters.
    QString textKey(QWindow *window);
    // One of the main keyboard's digits 1 to 5 (or, now and then, a keypad digit).
    QString digitKey(QWindow *window);
    // Return or the keypad's Enter.
    QString enterKey(QWindow *window);
    // Alt+Space, the context-menu key or Shift+F10: what opens the window menu.
    QString windowMenuKey(QWindow *window);

    // A click, double click or press without release, with any button, at a point of widget
    // (anywhere in it when it is a window, or a little beyond its edges).
    QString clickIn(QWidget *widget);

    // Text for the clipboard, to be pasted with Ctrl+V or Shift+Insert: lines, blanks, other
    // scripts, now and then long.
    QString clipboardText();

private:
    QString press(QWindow *window, int key, Qt::KeyboardModifiers mods, const QString &text);

    std::mt19937_64 m_random;
};
