// The workstation layer on Windows: the Qt side of win32/win32shell.h, which does the work.

#include "workstation.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

#include "taskbarwatcher.h" // after Qt: it brings in <windows.h>
#include "win32shell.h"

namespace Platform {
namespace {

// Shows the main window's system commands and the end of the session to the workstation layer,
// and lets every message go on to Qt's and Windows' own handling.
//
// Qt runs these filters on posted messages from its event loop and on sent ones from its window
// procedure, where it leaves WM_SYSCOMMAND out (the loop has already shown a posted one). The
// system menu posts its choice, so "О программе" arrives here once; WM_ENDSESSION is sent and
// arrives through the window procedure.
class MainWindowMessages final : public QAbstractNativeEventFilter
{
public:
    MainWindowMessages(HWND window, SystemCommandHandler handler)
        : m_window(window), m_handler(std::move(handler))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType == "windows_generic_MSG") {
            const auto *msg = static_cast<const MSG *>(message);
            if (msg->hwnd == m_window)
                Win32::watchMainWindowMessage(msg->message, msg->wParam, m_handler);
        }
        return false; // never consumed: moving, minimizing and closing must keep working
    }

private:
    HWND m_window;
    Win32::SystemCommandCallback m_handler;
};

class Win32Workstation final : public Workstation
{
public:
    void playSound(const QString &resourceName) override
    {
        Win32::playSound(resourceName.toStdWString().c_str());
    }

    void loadKeyboardLayout(const QString &layoutId) override
    {
        Win32::loadKeyboardLayout(layoutId.toStdWString().c_str());
    }

    void hideTaskbar() override { Win32::hideTaskbar(); }
    void showTaskbar() override { Win32::showTaskbar(); }
    void moveMouseTo(quint16 x, quint16 y) override { Win32::moveMouseTo(x, y); }

    void installWindowMenu(QWidget *window, SystemCommandHandler handler) override
    {
        const auto hwnd = reinterpret_cast<HWND>(window->winId());
        Win32::appendAboutEntry(hwnd);
        // a filter replaced here removes itself from the application as it goes
        m_messages = std::make_unique<MainWindowMessages>(hwnd, std::move(handler));
        QCoreApplication::instance()->installNativeEventFilter(m_messages.get());
    }

    void restore() override { Win32::restoreWorkstation(); }

private:
    std::unique_ptr<MainWindowMessages> m_messages;
};

} // namespace

std::unique_ptr<Workstation> createWin32Workstation()
{
    return std::make_unique<Win32Workstation>();
}

bool handOverOnWindows()
{
    // The caption the main window's layout gives it.
    return Win32::handOverToRunningInstance(L"QIRN.WOSK - Методика оценки управленческих навыков");
}

bool runAsWatcherOnWindows()
{
    return Win32::runAsTaskbarWatcher();
}

// Nothing to arm before the application object exists: hiding the taskbar and loading a layout
// arm their return after a crash or an abort.
void prepareProcess() {}

void finishPreparation() {}

// A Windows program with windows and no console receives no console signals. Ending the session
// arrives as WM_ENDSESSION (seen with the main window's messages), and taskkill without /F sends
// WM_CLOSE, which closes the main window the ordinary way.
void onTerminationRequest(std::function<void()>) {}

} // namespace Platform
