// What the tests of the Windows program under wine cannot see from the X side, since wine draws
// the whole virtual desktop in one X window: the taskbar, the program's window, the pointer as
// Windows has it, and End task. One command per run; the exit code is the verdict.
//   deskprobe taskbar shown|hidden MS     waits up to MS for Shell_TrayWnd in that state
//   deskprobe window CAPTION MS           waits up to MS for a visible window with that caption
//   deskprobe foreground CAPTION          0 if the foreground window has that caption
//   deskprobe cursor                      prints "X Y"
//   deskprobe sysmenu CAPTION             prints "X Y", the middle of that window's system menu
//                                         button (where the window's hit test says HTSYSMENU)
//   deskprobe menu MS                     waits up to MS for an open popup menu (class #32768),
//                                         prints its screen rectangle "LEFT TOP RIGHT BOTTOM"
//   deskprobe count NAME.exe              prints how many processes run that file
//   deskprobe endtask CAPTION             TerminateProcess of the process owning that window
//   deskprobe startup PROGRAM CAPTION     starts PROGRAM, prints the ms until its window shows,
//                                         closes it and waits for its end
//   deskprobe alone MS PROGRAM [ARG...]   starts PROGRAM as Explorer does (no console, no standard
//                                         handles), waits up to MS for its message box, prints the
//                                         box's text, presses OK and prints "exit N"
//   deskprobe shortcut LINK.lnk           prints the shortcut's target, arguments and folder, one
//                                         a line
//   deskprobe open FILE                   opens FILE as a double click does (ShellExecute)
//   deskprobe security FILE               prints "user SID", then FILE's owner and DACL as SDDL
// Every wait prints the milliseconds it took.

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

template<typename Condition>
long waitFor(Condition condition, DWORD timeoutMs)
{
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (;;) {
        QueryPerformanceCounter(&now);
        const long elapsed = long((now.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart);
        if (condition())
            return elapsed;
        if (DWORD(elapsed) > timeoutMs)
            return -1;
        Sleep(1);
    }
}

int reportWait(long elapsed)
{
    std::printf("%ld\n", elapsed);
    return elapsed >= 0 ? 0 : 1;
}

HWND visibleWindow(const wchar_t *caption)
{
    HWND window = FindWindowW(nullptr, caption);
    return window && IsWindowVisible(window) ? window : nullptr;
}

// The process's visible message box (a dialog of class #32770), if it shows one.
HWND messageBoxOf(DWORD pid)
{
    struct Search
    {
        DWORD pid;
        HWND found;
    } search{pid, nullptr};
    EnumWindows([](HWND window, LPARAM data) -> BOOL {
        auto *search = reinterpret_cast<Search *>(data);
        DWORD owner = 0;
        wchar_t name[16] = {};
        GetWindowThreadProcessId(window, &owner);
        GetClassNameW(window, name, 16);
        if (owner == search->pid && IsWindowVisible(window) && std::wcscmp(name, L"#32770") == 0) {
            search->found = window;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

void printLine(const std::wstring &text) { std::printf("%s\n", utf8(text).c_str()); }

DWORD timeout(const wchar_t *text) { return DWORD(std::wcstoul(text, nullptr, 10)); }

int usage()
{
    std::fprintf(stderr, "deskprobe: unknown command\n");
    return 2;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"taskbar" && argc == 4) {
        const bool shown = std::wcscmp(argv[2], L"shown") == 0;
        return reportWait(waitFor([&] {
            const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
            return taskbar && (IsWindowVisible(taskbar) != FALSE) == shown;
        }, timeout(argv[3])));
    }
    if (command == L"window" && argc == 4)
        return reportWait(waitFor([&] { return visibleWindow(argv[2]) != nullptr; }, timeout(argv[3])));
    if (command == L"foreground" && argc == 3) {
        wchar_t caption[512] = {};
        GetWindowTextW(GetForegroundWindow(), caption, 512);
        return std::wcscmp(caption, argv[2]) == 0 ? 0 : 1;
    }
    if (command == L"cursor" && argc == 2) {
        POINT point{};
        GetCursorPos(&point);
        std::printf("%ld %ld\n", point.x, point.y);
        return 0;
    }
    if (command == L"sysmenu" && argc == 3) {
        const HWND window = visibleWindow(argv[2]);
        RECT rect{};
        if (!window || !GetWindowRect(window, &rect))
            return 1;
        // The caption's left end, asked point by point; a maximized window's frame lies
        // off the screen, so its rectangle starts left of and above (0, 0).
        long sumX = 0, sumY = 0, hits = 0;
        for (LONG y = rect.top; y < rect.top + 64; y += 2)
            for (LONG x = rect.left; x < rect.left + 64; x += 2)
                if (x >= 0 && y >= 0
                    && SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTSYSMENU) {
                    sumX += x;
                    sumY += y;
                    ++hits;
                }
        if (hits == 0)
            return 1;
        std::printf("%ld %ld\n", sumX / hits, sumY / hits);
        return 0;
    }
    if (command == L"menu" && argc == 3) {
        // The menu's own HMENU cannot be read from another process under wine, its window can.
        HWND menu = nullptr;
        const long elapsed = waitFor([&] {
            menu = FindWindowW(L"#32768", nullptr);
            return menu && IsWindowVisible(menu);
        }, timeout(argv[2]));
        RECT rect{};
        if (elapsed < 0 || !GetWindowRect(menu, &rect))
            return 1;
        std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
        return 0;
    }
    if (command == L"count" && argc == 3) {
        int count = 0;
        const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
            count += _wcsicmp(entry.szExeFile, argv[2]) == 0;
        CloseHandle(snapshot);
        std::printf("%d\n", count);
        return 0;
    }
    if (command == L"endtask" && argc == 3) {
        DWORD pid = 0;
        if (HWND window = FindWindowW(nullptr, argv[2]))
            GetWindowThreadProcessId(window, &pid);
        const HANDLE process = pid ? OpenProcess(PROCESS_TERMINATE, FALSE, pid) : nullptr;
        const bool ended = process && TerminateProcess(process, 1);
        if (process)
            CloseHandle(process);
        return ended ? 0 : 1;
    }
    if (command == L"startup" && argc == 4) {
        std::wstring commandLine = L"\"" + std::wstring(argv[2]) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION program{};
        LARGE_INTEGER frequency, start, shown;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        if (!CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &program))
            return 1;
        HWND window = nullptr;
        const bool up = waitFor([&] { return (window = visibleWindow(argv[3])) != nullptr; }, 20000) >= 0;
        QueryPerformanceCounter(&shown);
        if (up) {
            std::printf("%.1f\n", double(shown.QuadPart - start.QuadPart) * 1000.0 / double(frequency.QuadPart));
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
        if (WaitForSingleObject(program.hProcess, 10000) != WAIT_OBJECT_0)
            TerminateProcess(program.hProcess, 1);
        CloseHandle(program.hThread);
        CloseHandle(program.hProcess);
        return up ? 0 : 1;
    }
    if (command == L"alone" && argc >= 4) {
        std::wstring commandLine = L"\"" + std::wstring(argv[3]) + L"\"";
        for (int i = 4; i < argc; ++i)
            commandLine += L" \"" + std::wstring(argv[i]) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES; // all three null
        PROCESS_INFORMATION program{};
        if (!CreateProcessW(argv[3], commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                            nullptr, &startup, &program))
            return 1;
        HWND box = nullptr;
        const bool shown = waitFor([&] { return (box = messageBoxOf(program.dwProcessId)) != nullptr; },
                                   timeout(argv[2])) >= 0;
        if (shown) {
            wchar_t text[4096] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 4096); // the message box's text
            printLine(text);
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        DWORD code = 1;
        if (WaitForSingleObject(program.hProcess, 10000) != WAIT_OBJECT_0)
            TerminateProcess(program.hProcess, 1);
        GetExitCodeProcess(program.hProcess, &code);
        std::printf("exit %lu\n", code);
        CloseHandle(program.hThread);
        CloseHandle(program.hProcess);
        return shown ? 0 : 1;
    }
    if (command == L"shortcut" && argc == 3) {
        CoInitialize(nullptr);
        IShellLinkW *link = nullptr;
        IPersistFile *file = nullptr;
        wchar_t target[MAX_PATH] = {}, arguments[4096] = {}, folder[MAX_PATH] = {};
        const bool read = SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                                     reinterpret_cast<void **>(&link)))
                          && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))
                          && SUCCEEDED(file->Load(argv[2], STGM_READ))
                          && SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH))
                          && SUCCEEDED(link->GetArguments(arguments, 4096))
                          && SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH));
        if (read) {
            printLine(target);
            printLine(arguments);
            printLine(folder);
        }
        if (file)
            file->Release();
        if (link)
            link->Release();
        return read ? 0 : 1;
    }
    if (command == L"open" && argc == 3) {
        CoInitialize(nullptr);
        return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, argv[2], nullptr, nullptr, SW_SHOWNORMAL)) > 32
                   ? 0
                   : 1;
    }
    if (command == L"security" && argc == 3) {
        HANDLE token = nullptr;
        char buffer[256] = {};
        DWORD size = 0;
        wchar_t *user = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)
            || !GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)
            || !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid, &user))
            return 1;
        const HANDLE file = CreateFileW(argv[2], READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        wchar_t *text = nullptr;
        const bool read = file != INVALID_HANDLE_VALUE
                          && GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                             nullptr, nullptr, nullptr, nullptr, &descriptor) == ERROR_SUCCESS
                          && ConvertSecurityDescriptorToStringSecurityDescriptorW(
                              descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &text, nullptr);
        if (read) {
            printLine(std::wstring(L"user ") + user);
            printLine(text);
        }
        LocalFree(text);
        LocalFree(descriptor);
        LocalFree(user);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        return read ? 0 : 1;
    }
    return usage();
}
