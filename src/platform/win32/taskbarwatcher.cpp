#include "taskbarwatcher.h"

#include <shellapi.h>

#include <atomic>
#include <cwchar>
#include <string>

namespace Platform::Win32 {
namespace {

constexpr wchar_t WatcherSwitch[] = L"--qirnwosk-taskbar-watcher";

// Set while the taskbar is hidden; the watcher reads it once the program has ended. Inherited
// by the watcher, like the program's own process handle; nothing else is.
std::atomic<HANDLE> taskbarTaken{nullptr};

HANDLE inheritable(HANDLE handle, DWORD access)
{
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, access, TRUE, 0))
        return nullptr;
    return copy;
}

// A handle value as the watcher's command line carries it.
std::wstring number(HANDLE handle)
{
    return std::to_wstring(reinterpret_cast<ULONG_PTR>(handle));
}

HANDLE handleFrom(const wchar_t *text)
{
    wchar_t *end = nullptr;
    const unsigned long long value = std::wcstoull(text, &end, 10);
    return end != text && *end == L'\0' ? reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value))
                                        : nullptr;
}

} // namespace

void startTaskbarWatcher()
{
    static bool started = false;
    if (started)
        return;
    started = true;

    const HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE self = inheritable(GetCurrentProcess(), SYNCHRONIZE);
    HANDLE takenCopy = taken ? inheritable(taken, SYNCHRONIZE) : nullptr;
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    if (!taken || !self || !takenCopy || length == 0 || length == MAX_PATH) {
        for (HANDLE handle : {taken, self, takenCopy})
            if (handle)
                CloseHandle(handle);
        return;
    }
    std::wstring commandLine = L"\"" + std::wstring(program) + L"\" " + WatcherSwitch + L" "
        + number(self) + L" " + number(takenCopy);

    // No window, no busy pointer, no focus taken: the respondent never sees it start.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEOFFFEEDBACK;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION watcher{};
    const BOOL created = CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE,
                                        DETACHED_PROCESS, nullptr, nullptr, &startup, &watcher);
    // The watcher holds its own copies now; this process keeps only the event it sets.
    CloseHandle(self);
    CloseHandle(takenCopy);
    if (!created) {
        CloseHandle(taken);
        return;
    }
    CloseHandle(watcher.hThread);
    CloseHandle(watcher.hProcess);
    taskbarTaken = taken;
}

void setTaskbarTaken(bool taken)
{
    if (HANDLE event = taskbarTaken.load())
        taken ? SetEvent(event) : ResetEvent(event);
}

bool runAsTaskbarWatcher()
{
    int count = 0;
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return false;
    const bool watcher = count == 4 && std::wcscmp(arguments[1], WatcherSwitch) == 0;
    const HANDLE program = watcher ? handleFrom(arguments[2]) : nullptr;
    const HANDLE taken = watcher ? handleFrom(arguments[3]) : nullptr;
    LocalFree(arguments);
    if (!watcher)
        return false;
    if (program && taken && WaitForSingleObject(program, INFINITE) == WAIT_OBJECT_0
        && WaitForSingleObject(taken, 0) == WAIT_OBJECT_0) {
        if (HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr))
            ShowWindow(taskbar, SW_SHOW);
    }
    return true;
}

} // namespace Platform::Win32
