#include "win32shell.h"

#include "absolutemouse.h"
#include "taskbarwatcher.h"

#include <mmsystem.h>

#include <atomic>
#include <csignal>

namespace Platform::Win32 {

// Spelled as code points so that no compiler's idea of the source character set can garble it.
const wchar_t AboutText[] = L"\u041E \u043F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u0435";

namespace {

// Read from the crash paths, which may run on any thread.
std::atomic<bool> taskbarHidden{false};
std::atomic<HKL> operatorLayout{nullptr}; // null: nothing to give back

LPTOP_LEVEL_EXCEPTION_FILTER previousExceptionFilter = nullptr;
void (*previousAbortHandler)(int) = SIG_DFL;

void showTaskbarWindow(int command)
{
    if (HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr))
        ShowWindow(taskbar, command);
}

LONG WINAPI restoreOnCrash(EXCEPTION_POINTERS *exception)
{
    restoreWorkstation();
    // whoever was there before (a crash reporter, the runtime) still has its say
    return previousExceptionFilter ? previousExceptionFilter(exception)
                                   : EXCEPTION_CONTINUE_SEARCH;
}

void restoreOnAbort(int signal)
{
    restoreWorkstation();
    if (previousAbortHandler != SIG_DFL && previousAbortHandler != SIG_IGN
        && previousAbortHandler != SIG_ERR)
        previousAbortHandler(signal);
}

// A crash or an abort (a failed assertion, a fatal Qt message) skips the program's own clean-up,
// and a hidden taskbar would stay hidden until the next logon, the program's layout the user's.
void restoreIfTheProcessDies()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previousExceptionFilter = SetUnhandledExceptionFilter(restoreOnCrash);
    previousAbortHandler = std::signal(SIGABRT, restoreOnAbort);
}

} // namespace

UnobservableCalls &unobservableCalls()
{
    static UnobservableCalls calls{PlaySoundW, LoadKeyboardLayoutW, GetKeyboardLayout,
                                   ActivateKeyboardLayout};
    return calls;
}

void playSound(const wchar_t *resourceName)
{
    unobservableCalls().playSound(resourceName, GetModuleHandleW(nullptr),
                                  SND_RESOURCE | SND_ASYNC);
}

void loadKeyboardLayout(const wchar_t *layoutId)
{
    restoreIfTheProcessDies();
    if (!operatorLayout.load())
        operatorLayout = unobservableCalls().getKeyboardLayout(0);
    unobservableCalls().loadKeyboardLayout(layoutId, KLF_ACTIVATE);
}

void restoreKeyboardLayout()
{
    // for the process, not only the calling thread: a crash may be handled on any of them
    if (HKL layout = operatorLayout.exchange(nullptr))
        unobservableCalls().activateKeyboardLayout(layout, KLF_SETFORPROCESS);
}

void hideTaskbar()
{
    restoreIfTheProcessDies();
    startTaskbarWatcher();
    taskbarHidden = true;
    setTaskbarTaken(true);
    showTaskbarWindow(SW_HIDE);
}

void showTaskbar()
{
    taskbarHidden = false;
    showTaskbarWindow(SW_SHOW);
    setTaskbarTaken(false);
}

void restoreTaskbar()
{
    if (taskbarHidden.exchange(false)) {
        showTaskbarWindow(SW_SHOW);
        setTaskbarTaken(false);
    }
}

void restoreWorkstation()
{
    restoreTaskbar();
    restoreKeyboardLayout();
}

void moveMouseTo(unsigned x, unsigned y)
{
    const auto width = static_cast<unsigned>(GetSystemMetrics(SM_CXSCREEN));
    const auto height = static_cast<unsigned>(GetSystemMetrics(SM_CYSCREEN));
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
                static_cast<DWORD>(normalisedMouseCoordinate(x, width)),
                static_cast<DWORD>(normalisedMouseCoordinate(y, height)), 0, 0);
}

void appendAboutEntry(HWND window)
{
    const HMENU menu = GetSystemMenu(window, FALSE);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, AboutCommand, AboutText);
}

void watchMainWindowMessage(UINT message, WPARAM wParam,
                            const SystemCommandCallback &onSystemCommand)
{
    switch (message) {
    case WM_SYSCOMMAND:
        // Passed on whole: the system keeps the low four bits of its own commands for itself,
        // but 1025 has one of them set, and masking would turn it into 1024.
        if (onSystemCommand)
            onSystemCommand(static_cast<unsigned>(wParam));
        break;
    case WM_ENDSESSION:
        if (wParam) // the session really ends; FALSE means the ending was called off
            restoreWorkstation();
        break;
    default:
        break;
    }
}

bool handOverToRunningInstance(const wchar_t *mainWindowCaption)
{
    // "Local\\": this session's namespace, so that each user of a terminal server gets a test.
    // The handle stays open until the process ends.
    static HANDLE held = nullptr;
    if (held)
        return false;
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\QIRN-WOSK.instance");
    if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) {
        held = mutex;
        return false;
    }
    if (mutex)
        CloseHandle(mutex);
    // The running instance may still be putting up its window.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (HWND window = FindWindowW(nullptr, mainWindowCaption)) {
            if (IsIconic(window))
                ShowWindow(window, SW_RESTORE);
            SetForegroundWindow(window);
            break;
        }
        Sleep(50);
    }
    return true;
}

} // namespace Platform::Win32
