#pragma once
// Where the desktop's shell takes keys before any window sees them (GNOME Shell: Super opens
// the overview, Alt+Tab and Alt+F2 leave the test), the program's window holds the keyboard
// while it is active and the takeover lasts, as a full-screen game does; the shell has its keys
// again once the hold ends, or the program does. The grab is made on Qt's own connection and on
// the program's window that has the focus, so that every window of the program still gets its
// keys where they would go (the About box).

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace Platform {

class ShellKeyboardGrab : public QObject
{
public:
    // close: what Alt+F4 does while the keyboard is held (the window manager no longer sees it).
    explicit ShellKeyboardGrab(std::function<void()> close);
    ~ShellKeyboardGrab() override;

    void setWindow(QWidget *window);
    void hold(bool wanted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();
    void ungrab();

    std::function<void()> m_close;
    QPointer<QWidget> m_window;
    bool m_wanted = false;
    bool m_held = false;
    // Qt's menus take the grab for themselves and drop it as they close; the shell holds the
    // keyboard for a moment while it animates. Taken again, a few times a second.
    QTimer m_renew;
};

} // namespace Platform
