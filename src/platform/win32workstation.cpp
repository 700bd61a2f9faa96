// The workstation layer on Windows: the Qt side of win32/win32shell.h, which does the work.

#include "workstation.h"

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
// It takes the window procedure's place rather than filtering Qt's native events: Qt's filters
// see a posted WM_SYSCOMMAND from its event loop but leave a sent one out, and the system menu
// may do either. Every message, posted or sent, passes through the window procedure once.
//
// Alt+Space goes past Qt, to the default handling every Windows window has, which opens the
// system menu and sends the chosen entry to this procedure. Qt would open the menu itself and
// hand the choice straight to its own procedure, where "О программе" would never arrive.
class MainWindowMessages final
{
public:
    MainWindowMessages(HWND window, SystemCommandHandler handler)
        : m_window(window), m_handler(std::move(handler))
    {
        s_current = this;
        m_qtProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure)));
    }

    ~MainWindowMessages()
    {
        if (IsWindow(m_window))
            SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_qtProcedure));
        s_current = nullptr;
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        MainWindowMessages *self = s_current;
        if (self && window == self->m_window) {
            if ((message == WM_SYSKEYDOWN || message == WM_SYSCHAR) && wParam == VK_SPACE)
                return DefWindowProcW(window, message, wParam, lParam);
            Win32::watchMainWindowMessage(message, wParam, self->m_handler);
        }
        // read again: the handler may have replaced or removed this object
        const WNDPROC next = s_current ? s_current->m_qtProcedure : DefWindowProcW;
        return CallWindowProcW(next, window, message, wParam, lParam);
    }

    static inline MainWindowMessages *s_current = nullptr;
    HWND m_window;
    Win32::SystemCommandCallback m_handler;
    WNDPROC m_qtProcedure = nullptr;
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
        m_messages.reset(); // one main window at a time: give its procedure back first
        m_messages = std::make_unique<MainWindowMessages>(hwnd, std::move(handler));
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
