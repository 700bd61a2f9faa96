#include "firstframe.h"

#include <QEvent>
#include <QWidget>

#include <utility>

namespace Platform {

namespace {

// Long enough for a loaded machine to map and paint the window, short enough that a window
// never exposed loses nothing a respondent would notice.
constexpr int ExposeTimeoutMs = 1000;

} // namespace

FirstFrame::FirstFrame()
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(ExposeTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &FirstFrame::release);
}

void FirstFrame::watch(QWidget *window)
{
    if (m_out || !window || !window->windowHandle())
        return;
    m_window = window->windowHandle();
    m_window->installEventFilter(this);
    m_timeout.start();
}

void FirstFrame::run(std::function<void()> action)
{
    if (m_out) {
        action();
        return;
    }
    m_waiting.push_back(std::move(action));
    // Nobody may show a window at all: then the actions wait for the time-out alone.
    if (!m_timeout.isActive())
        m_timeout.start();
}

void FirstFrame::cancel()
{
    m_waiting.clear();
}

bool FirstFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The expose is painted as it is handled, right after this filter: a zero timer started now
    // runs once the frame has been sent.
    if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
        m_window->removeEventFilter(this);
        QTimer::singleShot(0, this, &FirstFrame::release);
    }
    return false;
}

void FirstFrame::release()
{
    if (m_out)
        return;
    m_out = true;
    m_timeout.stop();
    if (m_window)
        m_window->removeEventFilter(this);
    // An action may queue another: it runs at once, m_out being set.
    const std::vector<std::function<void()>> waiting = std::exchange(m_waiting, {});
    for (const auto &action : waiting)
        action();
}

} // namespace Platform
