#include "shellkeyboardgrab.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#undef KeyPress // Xlib's event type, not QEvent's

namespace Platform {
namespace {

Display *qtDisplay()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

ShellKeyboardGrab::ShellKeyboardGrab(std::function<void()> close) : m_close(std::move(close))
{
    m_renew.setInterval(250);
    QObject::connect(&m_renew, &QTimer::timeout, [this] { update(); });
    if (qGuiApp) {
        QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &m_renew,
                         [this] { update(); });
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &m_renew,
                         [this] { update(); }, Qt::QueuedConnection);
    }
}

ShellKeyboardGrab::~ShellKeyboardGrab()
{
    ungrab();
}

bool ShellKeyboardGrab::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_held || event->type() != QEvent::KeyPress || !m_window)
        return false;
    const auto *widget = qobject_cast<QWidget *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!widget || widget->window() != m_window || key->key() != Qt::Key_F4
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || key->isAutoRepeat())
        return false;
    m_close();
    return true;
}

void ShellKeyboardGrab::setWindow(QWidget *window)
{
    m_window = window;
    update();
}

void ShellKeyboardGrab::hold(bool wanted)
{
    if (wanted == m_wanted)
        return update();
    m_wanted = wanted;
    if (wanted) {
        m_renew.start();
        qApp->installEventFilter(this);
    } else {
        m_renew.stop();
        qApp->removeEventFilter(this);
    }
    update();
}

void ShellKeyboardGrab::update()
{
    Display *display = qtDisplay();
    if (!display)
        return;
    const bool should = m_wanted && m_window && m_window->isVisible()
        && !m_window->isMinimized()
        && QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (!should) {
        ungrab();
        return;
    }
    // A menu open has the keyboard itself.
    QWindow *focus = QGuiApplication::focusWindow();
    if (QApplication::activePopupWidget() || !focus)
        return;
    // On the window that has the focus: a grab elsewhere moves the focus, and Qt with it, to
    // the grab window (keys for the About box would reach the main window). Owner events: a
    // key for another window of the program goes to that window.
    m_held = XGrabKeyboard(display, focus->winId(), True, GrabModeAsync, GrabModeAsync,
                           CurrentTime)
        == GrabSuccess;
    XFlush(display);
}

void ShellKeyboardGrab::ungrab()
{
    if (!m_held)
        return;
    m_held = false;
    if (Display *display = qtDisplay()) {
        XUngrabKeyboard(display, CurrentTime);
        XFlush(display);
    }
}

} // namespace Platform
