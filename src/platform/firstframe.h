#pragma once
// What the window's first frame need not wait for: the start sound being decoded, the look for
// panels that the window's own mapping sets off, the controls that frame does not show, the
// session bus. Queued until the main window has been painted once, then run from the event
// loop; the user sees the window sooner and nothing less happens.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <vector>

class QWidget;

namespace Platform {

class FirstFrame : public QObject
{
public:
    FirstFrame();

    // Watches the window, shown now, for its first expose. A window that is not exposed in
    // time (started minimised, or a window manager that never maps it) waits no longer.
    void watch(QWidget *window);
    // Runs the action now if the first frame is out, or else once it is.
    void run(std::function<void()> action);
    bool out() const { return m_out; }
    // Drops what is still waiting: the workstation is being given back.
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void release();

    bool m_out = false;
    QPointer<QWindow> m_window;
    QTimer m_timeout;
    std::vector<std::function<void()>> m_waiting;
};

} // namespace Platform
