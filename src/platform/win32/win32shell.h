#pragma once
// What the program does to a Windows workstation, in plain Win32 (wide-character calls, so the
// Cyrillic texts do not depend on the system code page). Free of Qt so that it also builds with
// mingw-w64 and runs under wine in the tests.

#include <windows.h>

#include <functional>

namespace Platform::Win32 {

// The window-menu entry the program appends: "О программе", command 1025.
constexpr UINT AboutCommand = 1025;
extern const wchar_t AboutText[];

// Starts a WAVE resource of the program's own module ("ID_start", "ID_Finish") and returns at
// once; a new sound replaces the one still playing.
void playSound(const wchar_t *resourceName);

// Loads and activates a keyboard layout: "00000409" US English, "00000419" Russian. The first
// call keeps the layout active before it, the operator's, to be given back by
// restoreKeyboardLayout(); like hiding the taskbar, it also arranges for that to happen if the
// process crashes or aborts.
void loadKeyboardLayout(const wchar_t *layoutId);
// Activates the operator's layout again, for the whole process, only if the program changed it
// and has not given it back since. Since Windows 8 the layout belongs to the user, not to the
// program's windows (by default): left alone, the operator would go on typing in the program's.
void restoreKeyboardLayout();

// The taskbar ("Shell_TrayWnd"); without one nothing happens. Hiding it also arranges for it to
// come back if the process crashes, aborts or is ended from outside before showing it again
// (the last through a watcher process: taskbarwatcher.h).
void hideTaskbar();
void showTaskbar();
// Shows the taskbar only if the program hid it and has not shown it since.
void restoreTaskbar();

// Everything the program changed and has not given back yet: the taskbar and the keyboard
// layout. Safe to call twice; also what a crash, an abort and the end of the session do.
void restoreWorkstation();

// Moves the pointer to the screen point (x, y) in pixels, as an absolute move in the 0..65535
// range of the primary screen.
void moveMouseTo(unsigned x, unsigned y);

// Appends a separator and "О программе" at the end of the window's system menu.
void appendAboutEntry(HWND window);

// To be called with every message of the main window before its default handling, which must
// always follow. A system command reaches onSystemCommand with its value whole; the end of the
// session gives the workstation back, since the process may be ended right after that message.
using SystemCommandCallback = std::function<void(unsigned command)>;
void watchMainWindowMessage(UINT message, WPARAM wParam,
                            const SystemCommandCallback &onSystemCommand);

// One test per session: the first process to call this holds a named mutex in the session's
// namespace until it ends (however it ends, the mutex goes with it) and gets false. A later
// one gets true, after the running instance's main window, found by its caption, has been
// restored if minimised and brought to the front.
bool handOverToRunningInstance(const wchar_t *mainWindowCaption);

// The calls whose effect cannot be read back (wine plays no sound without a device, and its
// layout switching is a stub that always has the locale's layout active), so that tests can
// watch them being made and choose what the operator's layout was.
struct UnobservableCalls
{
    BOOL(WINAPI *playSound)(LPCWSTR sound, HMODULE module, DWORD flags);
    HKL(WINAPI *loadKeyboardLayout)(LPCWSTR layoutId, UINT flags);
    HKL(WINAPI *getKeyboardLayout)(DWORD threadId);
    HKL(WINAPI *activateKeyboardLayout)(HKL layout, UINT flags);
};
UnobservableCalls &unobservableCalls();

} // namespace Platform::Win32
