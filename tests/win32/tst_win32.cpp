// The Win32 workstation layer on a window of its own, under wine: the system-menu entry and the
// commands it sends, the taskbar, the pointer, the WAVE resources and the sound and keyboard
// calls. Prints one line per check and a closing "N passed, M failed"; the exit code is the
// verdict. Run with --crash or --abort LOG it is the child that takes the taskbar and the
// keyboard layout, writes its keyboard calls to LOG and then dies.

#include "taskbarwatcher.h"
#include "win32shell.h"

#include <mmsystem.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Win32 = Platform::Win32;

namespace {

int passed = 0;
int failed = 0;

void check(bool ok, const char *what)
{
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what);
    std::fflush(stdout);
    ++(ok ? passed : failed);
}

// Empties this thread's message queue without blocking. The test window belongs to this thread, so
// messages posted to it, such as those of checkSystemCommands, reach windowProc only when the
// thread pumps.
void pumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Wine carries out window and pointer changes through its desktop process: poll, never sleep
// a fixed time.
template<typename Condition>
bool waitFor(Condition condition, DWORD timeoutMs = 5000)
{
    // The condition is tested before the time limit, so it gets at least one try. The unsigned
    // subtraction stays right when GetTickCount wraps to 0: started at 0xFFFFFFF0 and read at
    // 0x10, it gives 32 ms.
    const DWORD start = GetTickCount();
    for (;;) {
        pumpMessages();
        if (condition())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(5);
    }
}

// Returns null when no taskbar has turned up after ten seconds, so callers have to test the
// result.
HWND findTaskbar()
{
    GetDesktopWindow(); // starts wine's desktop, and with it the taskbar, if not running yet
    HWND taskbar = nullptr;
    waitFor([&] { return (taskbar = FindWindowW(L"Shell_TrayWnd", nullptr)) != nullptr; }, 10000);
    return taskbar;
}

// --- the window ---------------------------------------------------------------------------

std::vector<unsigned> commandsSeen;

// Each message is shown to watchMainWindowMessage first and then goes on to DefWindowProcW
// regardless, which is why minimize, close and the rest keep their normal effect. Commands
// reported through the callback end up in commandsSeen, where checkSystemCommands reads them.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Win32::watchMainWindowMessage(message, wParam,
                                  [](unsigned command) { commandsSeen.push_back(command); });
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND createWindow()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = L"QirnwoskTestWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"tst_win32", WS_OVERLAPPEDWINDOW,
                                  100, 100, 400, 300, nullptr, nullptr, windowClass.hInstance,
                                  nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    pumpMessages();
    return window;
}

// --- the calls wine cannot carry out, recorded on their way to it ---------------------------

struct SoundCall
{
    std::wstring name;
    HMODULE module;
    DWORD flags;
};
std::vector<SoundCall> soundCalls;
// The table as it was before recordCalls replaced it. recordSound and recordLayout pass their
// calls on through it, so it has to be filled before either of them runs.
Win32::UnobservableCalls realCalls;

// The keyboard calls in their order: "get 0", "load 00000409 0x1", "activate 0x4070407 0x100".
std::vector<std::string> keyboardCalls;
FILE *keyboardCallsCopy = nullptr; // a dying child's, for its parent to read

// The layout the operator had: one that wine's stub never has active.
const HKL operatorLayout = reinterpret_cast<HKL>(std::uintptr_t{0x04070407});
const char *const operatorLayoutBack = "activate 0x4070407 0x100"; // KLF_SETFORPROCESS

// Writes no leading zeros, so the layout 0x04070407 comes out as "0x4070407", the spelling that
// operatorLayoutBack and the expected lists rely on. Zero gets no prefix and comes out as "0".
std::string hex(std::uintptr_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%#llx", static_cast<unsigned long long>(value));
    return text;
}

// The flush matters in the child that dies: neither an unhandled exception nor abort() can be
// counted on to write out stdio buffers, and the parent would then read a record cut short.
void recordKeyboardCall(const std::string &call)
{
    keyboardCalls.push_back(call);
    if (keyboardCallsCopy) {
        std::fprintf(keyboardCallsCopy, "%s\n", call.c_str());
        std::fflush(keyboardCallsCopy);
    }
}

BOOL WINAPI recordSound(LPCWSTR name, HMODULE module, DWORD flags)
{
    soundCalls.push_back({name ? name : L"", module, flags});
    return realCalls.playSound(name, module, flags);
}

HKL WINAPI recordLayout(LPCWSTR layoutId, UINT flags)
{
    std::string id;
    for (const wchar_t *c = layoutId; c && *c; ++c)
        id += char(*c);
    recordKeyboardCall("load " + id + " " + hex(flags));
    return realCalls.loadKeyboardLayout(layoutId, flags);
}

// Answers with operatorLayout instead of asking the system, so a later "activate 0x4070407 0x100"
// shows that the layout read here was kept and handed back.
HKL WINAPI recordGetLayout(DWORD threadId)
{
    recordKeyboardCall("get " + std::to_string(threadId));
    return operatorLayout;
}

HKL WINAPI recordActivateLayout(HKL layout, UINT flags)
{
    recordKeyboardCall("activate " + hex(reinterpret_cast<std::uintptr_t>(layout)) + " "
                       + hex(flags));
    return layout; // the made-up layout never reaches wine
}

// Has to run before the first sound or keyboard call that is to be recorded, and once per process:
// a second run would save the recorders as realCalls, and recordSound would then call itself
// without end. The order of the four functions must match the members of UnobservableCalls.
void recordCalls()
{
    realCalls = Win32::unobservableCalls();
    Win32::unobservableCalls() = {recordSound, recordLayout, recordGetLayout,
                                  recordActivateLayout};
}

// --- WAVE resources ---------------------------------------------------------------------------

struct WaveFormat
{
    bool found = false;
    unsigned tag = 0, channels = 0, rate = 0, bits = 0;
};

// Works from the last byte down, since the lowest byte comes first: 0x22 0x56 gives 0x56, then
// 0x56 << 8 | 0x22 = 0x5622 = 22050. More than four bytes would not fit the result.
unsigned readLe(const unsigned char *p, int bytes)
{
    unsigned value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

WaveFormat waveResourceFormat(const wchar_t *name)
{
    WaveFormat format;
    HRSRC info = FindResourceW(nullptr, name, L"WAVE");
    if (!info)
        return format;
    const DWORD size = SizeofResource(nullptr, info);
    const auto *data =
        static_cast<const unsigned char *>(LockResource(LoadResource(nullptr, info)));
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0
        || std::memcmp(data + 8, "WAVE", 4) != 0)
        return format;
    // The first chunk starts at 12, behind "RIFF", the size and "WAVE". Each chunk has an
    // eight-byte header of name and length, and the loop stops once a whole header no longer fits.
    // Without a usable "fmt " chunk, found stays false.
    for (DWORD at = 12; at + 8 <= size;) {
        const unsigned chunkSize = readLe(data + at + 4, 4);
        if (std::memcmp(data + at, "fmt ", 4) == 0 && chunkSize >= 16 && at + 8 + 16 <= size) {
            const unsigned char *fmt = data + at + 8;
            format = {true, readLe(fmt, 2), readLe(fmt + 2, 2), readLe(fmt + 4, 4),
                      readLe(fmt + 14, 2)};
            break;
        }
        // Chunks start at even offsets, so an odd length is followed by a padding byte that it
        // does not count: a length of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + chunkSize + (chunkSize & 1);
    }
    return format;
}

std::wstring fromUtf8(const char *text)
{
    wchar_t buffer[128] = {};
    MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, 128);
    return buffer;
}

// --- the checks -------------------------------------------------------------------------------

void checkSystemMenu(HWND window)
{
    // FALSE gives the window's own copy of the menu, which can be changed; TRUE would reset it to
    // the default and drop added entries. With 7 items before, count becomes 9, the separator sits
    // at position 7 and the new entry at 8.
    const HMENU menu = GetSystemMenu(window, FALSE);
    const int before = GetMenuItemCount(menu);
    Win32::appendAboutEntry(window);
    const int count = GetMenuItemCount(menu);
    check(before > 0 && count == before + 2, "system menu: two items appended to the system's own");
    check(GetMenuItemID(menu, count - 1) == 1025, "system menu: the last item is command 1025");
    wchar_t text[64] = {};
    GetMenuStringW(menu, count - 1, text, 64, MF_BYPOSITION);
    check(text == fromUtf8("О программе"),
          "system menu: its text reads back as \"О программе\"");
    check((GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR) != 0,
          "system menu: a separator stands before it");
    check(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) != UINT(-1),
          "system menu: the system's Close is still there");
}

void checkTaskbar(HWND window, HWND taskbar)
{
    auto visible = [&] { return IsWindowVisible(taskbar) != FALSE; };
    auto hidden = [&] { return !visible(); };

    check(visible(), "taskbar: Shell_TrayWnd is there and visible");
    Win32::hideTaskbar();
    check(waitFor(hidden), "taskbar: hidden");
    Win32::showTaskbar();
    check(waitFor(visible), "taskbar: shown again");

    Win32::hideTaskbar();
    Win32::restoreTaskbar(); // what the program does once its window has gone
    check(waitFor(visible), "taskbar: restored at the end");

    Win32::hideTaskbar();
    // Without this wait the next check could see the taskbar before the hiding has taken effect
    // and take it for one shown again.
    waitFor(hidden);
    // The wParam of WM_ENDSESSION tells whether the session is really ending. SendMessageW to a
    // window of the same thread runs windowProc before it returns, so the message has been handled
    // by the time the check looks.
    SendMessageW(window, WM_ENDSESSION, FALSE, 0);
    check(!waitFor(visible, 300),
          "taskbar: stays hidden when the end of the session is called off");
    SendMessageW(window, WM_ENDSESSION, TRUE, 0);
    check(waitFor(visible), "taskbar: shown again when the session ends");
}

void checkPointer()
{
    auto pointerAt = [](int x, int y, int slack) {
        return [=] {
            POINT p;
            return GetCursorPos(&p) && std::abs(p.x - x) <= slack && std::abs(p.y - y) <= slack;
        };
    };
    // Moves the pointer away first, so that finding it at (0, 0) cannot be due to its having been
    // there already.
    SetCursorPos(300, 200);
    waitFor(pointerAt(300, 200, 0));
    Win32::moveMouseTo(0, 0);
    check(waitFor(pointerAt(0, 0, 0)), "pointer: parked at (0, 0)");
    // wine's mapping of an absolute move may differ from Windows' by a pixel away from (0, 0);
    // a point far from both axes' middles still catches a swapped or wrong scale
    Win32::moveMouseTo(1000, 100);
    check(waitFor(pointerAt(1000, 100, 1)), "pointer: at (1000, 100) on the 1024 x 768 desktop");
}

void checkSounds()
{
    struct Expected
    {
        const wchar_t *name; // as the program asks for it
        unsigned tag, channels, rate, bits;
        const char *what;
    };
    const Expected sounds[] = {
        {L"ID_start", 0x11, 1, 22050, 4,
         "sounds: ID_START is a WAVE resource, IMA ADPCM, mono, 22050 Hz"},
        {L"ID_Finish", 1, 1, 22050, 8,
         "sounds: ID_FINISH is a WAVE resource, 8-bit PCM, mono, 22050 Hz"},
    };
    for (const Expected &sound : sounds) {
        const WaveFormat format = waveResourceFormat(sound.name);
        check(format.found && format.tag == sound.tag && format.channels == sound.channels
                  && format.rate == sound.rate && format.bits == sound.bits,
              sound.what);
        if (format.found)
            std::printf("      format tag %#x, %u channel(s), %u Hz, %u bits\n", format.tag,
                        format.channels, format.rate, format.bits);
    }

    soundCalls.clear();
    Win32::playSound(L"ID_start");
    Win32::playSound(L"ID_Finish");
    // Stops a sound that is still playing. This direct call bypasses the recorder, so it adds no
    // entry to soundCalls.
    PlaySoundW(nullptr, nullptr, 0);
    const HMODULE self = GetModuleHandleW(nullptr);
    check(soundCalls.size() == 2 && soundCalls[0].name == L"ID_start"
              && soundCalls[1].name == L"ID_Finish",
          "sounds: PlaySound asked for the resources by name");
    // Starts out false when nothing was recorded, since the loop would leave an empty list looking
    // right.
    bool flagsRight = !soundCalls.empty();
    for (const SoundCall &call : soundCalls)
        flagsRight = flagsRight && call.module == self && call.flags == 0x40005;
    check(flagsRight, "sounds: with SND_RESOURCE | SND_ASYNC (0x40005) and the program's module");
}

void checkIconAndVersion()
{
    const HMODULE self = GetModuleHandleW(nullptr);
    check(FindResourceW(self, L"MAINICON", RT_GROUP_ICON) != nullptr
              && LoadIconW(self, L"MAINICON") != nullptr,
          "resources: the icon MAINICON loads");

    bool version201 = false;
    if (HRSRC info = FindResourceW(self, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION)) {
        const auto *data =
            static_cast<const unsigned char *>(LockResource(LoadResource(self, info)));
        const DWORD size = SizeofResource(self, info);
        // The search goes in steps of four bytes because VS_FIXEDFILEINFO is aligned to 32 bits.
        // The file version stands at offset 8 with major and minor number, 0x00020001 for 2 and 1,
        // and at offset 12 with the two lower parts. The bound at + 16 <= size keeps both reads
        // inside the resource.
        for (DWORD at = 0; data && at + 16 <= size; at += 4) {
            if (readLe(data + at, 4) == 0xFEEF04BD) { // VS_FIXEDFILEINFO, then its version
                version201 = readLe(data + at + 8, 4) == 0x00020001
                             && readLe(data + at + 12, 4) == 0;
                break;
            }
        }
    }
    check(version201, "resources: the file version is 2.01");
}

void checkKeyboardCalls(const std::vector<std::string> &calls,
                        const std::vector<std::string> &expected, const std::string &what)
{
    check(calls == expected, what.c_str());
    if (calls != expected)
        for (const std::string &call : calls)
            std::printf("      %s\n", call.c_str());
}

void checkKeyboardLayouts(HWND window)
{
    const std::string read = "get 0", us = "load 00000409 0x1", russian = "load 00000419 0x1";
    // The expected list holds "get 0" once for two loads: a reading before the second load would
    // find the program's own layout rather than the operator's. The record is not cleared within a
    // round, so each later expectation repeats the earlier calls and adds the new ones.
    keyboardCalls.clear();
    Win32::loadKeyboardLayout(L"00000409");
    Win32::loadKeyboardLayout(L"00000419");
    checkKeyboardCalls(keyboardCalls, {read, us, russian},
                       "keyboard: the operator's layout read first, then LoadKeyboardLayout with "
                       "\"00000409\", then \"00000419\", each KLF_ACTIVATE");
    Win32::restoreWorkstation(); // what the program does once its window has gone
    Win32::restoreWorkstation();
    checkKeyboardCalls(keyboardCalls, {read, us, russian, operatorLayoutBack},
                       "keyboard: the operator's layout activated again at the end, once, for "
                       "the process");

    // A load after the restoring starts a new round: the operator's layout is read afresh, so "get
    // 0" is expected again.
    keyboardCalls.clear();
    Win32::loadKeyboardLayout(L"00000419");
    SendMessageW(window, WM_ENDSESSION, FALSE, 0);
    checkKeyboardCalls(keyboardCalls, {read, russian},
                       "keyboard: the program's layout kept when the end of the session is "
                       "called off");
    SendMessageW(window, WM_ENDSESSION, TRUE, 0);
    checkKeyboardCalls(keyboardCalls, {read, russian, operatorLayoutBack},
                       "keyboard: the operator's layout activated again when the session ends");
}

void checkSystemCommands(HWND window)
{
    auto post = [&](unsigned command) {
        commandsSeen.clear();
        PostMessageW(window, WM_SYSCOMMAND, command, 0);
    };
    auto seenOnly = [&](unsigned command) {
        return commandsSeen.size() == 1 && commandsSeen[0] == command;
    };
    auto normal = [&] { return !IsIconic(window) && !IsZoomed(window); };

    post(1025);
    waitFor([] { return !commandsSeen.empty(); });
    // Delivers what may still be queued, so that a command reported twice would show up in
    // seenOnly.
    pumpMessages();
    // Windows uses the low four bits of a system command itself, and handlers commonly mask them
    // off. 1025 is 0x401, so a mask of 0xFFF0 would turn it into 0x400 = 1024 and fail here.
    check(seenOnly(1025), "commands: a posted 1025 reaches the handler once, whole");
    check(IsWindow(window) && normal(), "commands: 1025 does nothing to the window itself");

    struct Step
    {
        unsigned command;
        bool (*effect)(HWND);
        const char *what;
    };
    // The order matters: restore needs the window minimized by the step before it, and close
    // destroys the window, so it has to come last in this list.
    const Step steps[] = {
        {SC_MINIMIZE, [](HWND w) { return IsIconic(w) != FALSE; },
         "commands: minimize still minimizes"},
        {SC_RESTORE, [](HWND w) { return !IsIconic(w) && !IsZoomed(w); },
         "commands: restore still restores"},
        {SC_MAXIMIZE, [](HWND w) { return IsZoomed(w) != FALSE; },
         "commands: maximize still maximizes"},
        {SC_CLOSE, [](HWND w) { return IsWindow(w) == FALSE; }, "commands: close still closes"},
    };
    for (const Step &step : steps) {
        post(step.command);
        const bool took = waitFor([&] { return step.effect(window); });
        check(took && seenOnly(step.command), step.what);
    }
}

// Runs this program again with mode as its argument and returns its exit code.
DWORD runSelf(const wchar_t *mode)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + mode;
    // the crash report of wine's debugger and the runtime's abort message are expected: keep
    // them out of the test's output (wine's own one-line notice still reaches the terminal)
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                             nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // The child receives nul because it was opened as inheritable and CreateProcessW is told to
    // pass on inheritable handles; both are needed.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION child{};
    DWORD exitCode = 0;
    if (CreateProcessW(self, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &child)) {
        if (WaitForSingleObject(child.hProcess, 20000) == WAIT_TIMEOUT)
            TerminateProcess(child.hProcess, 1);
        GetExitCodeProcess(child.hProcess, &exitCode);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
    }
    CloseHandle(nul);
    return exitCode;
}

// The child hides the taskbar, loads a layout and dies; the parent looks whether the taskbar came
// back and reads from the child's record whether the operator's layout did.
void checkWorkstationAfterDeath(HWND taskbar, const wchar_t *mode, DWORD expectedExit,
                                const std::string &death)
{
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring log = std::wstring(temp) + L"tst_win32" + mode + L".log";
    // The mode is part of the name, as in tst_win32--crash.log. A record left from an earlier run
    // would otherwise pass for this child's if the child died before opening its own.
    DeleteFileW(log.c_str());

    const DWORD exitCode = runSelf((std::wstring(mode) + L" \"" + log + L"\"").c_str());
    const bool back = waitFor([&] { return IsWindowVisible(taskbar) != FALSE; });
    check(exitCode == expectedExit && back, ("taskbar: shown again after " + death).c_str());
    if (exitCode != expectedExit)
        std::printf("      child exit code %#lx\n", exitCode);
    ShowWindow(taskbar, SW_SHOW); // whatever happened, the next check starts from a visible one

    std::vector<std::string> calls;
    // Without a record, calls stays empty and the comparison below fails. Line ends are cut off so
    // that the entries match the strings given to recordKeyboardCall.
    if (FILE *record = _wfopen(log.c_str(), L"r")) {
        char line[256];
        while (std::fgets(line, sizeof line, record))
            calls.emplace_back(line, std::strcspn(line, "\r\n"));
        std::fclose(record);
    }
    DeleteFileW(log.c_str());
    checkKeyboardCalls(calls, {"get 0", "load 00000419 0x1", operatorLayoutBack},
                       "keyboard: the operator's layout activated again after " + death);
}

// The processes running this program's file: the test, its watchers, its children.
int copiesRunning()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // szExeFile holds a file name without its folder, so the own path is reduced to the part after
    // the last backslash. A program of the same name in another folder would be counted too.
    const wchar_t *name = std::wcsrchr(self, L'\\') ? std::wcsrchr(self, L'\\') + 1 : self;
    int count = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        count += _wcsicmp(entry.szExeFile, name) == 0;
    CloseHandle(snapshot);
    return count;
}

// Shared by parent and child: checkTaskbarAfterEndTask creates the event before it starts the
// child, and holdTaskbar opens it by name to report that it is ready to be ended.
constexpr wchar_t HoldingEvent[] = L"Local\\tst_win32.holding";

// The child takes the taskbar (and gives it back itself with --hold-given-back), then waits to be
// ended from outside, as Task Manager's End task does it: TerminateProcess, no clean-up at all.
int holdTaskbar(bool givesBack)
{
    HWND taskbar = findTaskbar();
    Win32::hideTaskbar();
    if (givesBack)
        Win32::showTaskbar();
    if (!taskbar)
        return 10;
    // Comes after the taskbar calls, so the parent does not end the child too early. The sleep
    // limits the child's life to about 30 seconds if nobody ends it.
    SetEvent(OpenEventW(EVENT_MODIFY_STATE, FALSE, HoldingEvent));
    Sleep(30000);
    return 11;
}

void checkTaskbarAfterEndTask(HWND taskbar)
{
    struct Case
    {
        const wchar_t *mode;
        bool shownAfter;
        const char *what;
    };
    // shownAfter is the state wanted after the child's end. Before that the opposite must be seen
    // for up to become true: with --hold the taskbar is hidden, with --hold-given-back it is
    // visible again.
    const Case cases[] = {
        {L"--hold", true, "taskbar: shown again within a second of End task (TerminateProcess)"},
        // something else hid it after the program gave it back: the watcher leaves it alone
        {L"--hold-given-back", false, "taskbar: a watcher whose program gave it back touches nothing"},
    };
    for (const Case &c : cases) {
        // The count rises by two while a case runs, one for the child and one for its watcher,
        // from 1 to 3, say. It must fall back to this value, or a watcher has outlived its
        // program.
        const int before = copiesRunning();
        const HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, HoldingEvent);
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + c.mode;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        if (!CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &child)) {
            check(false, c.what);
            continue;
        }
        // the child and its watcher are up
        const bool up = WaitForSingleObject(holding, 5000) == WAIT_OBJECT_0
            && waitFor([&] { return copiesRunning() == before + 2; })
            && waitFor([&] { return (IsWindowVisible(taskbar) != FALSE) != c.shownAfter; });
        CloseHandle(holding);
        // Plays the part of something else hiding the taskbar, so that a watcher showing it
        // regardless would be caught by the wait below.
        if (!c.shownAfter)
            ShowWindow(taskbar, SW_HIDE);
        TerminateProcess(child.hProcess, 1);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        const bool shown = waitFor([&] { return IsWindowVisible(taskbar) != FALSE; }, 1000);
        const bool watcherGone = waitFor([&] { return copiesRunning() == before; }, 1000);
        check(up && shown == c.shownAfter && watcherGone, c.what);
        if (!watcherGone)
            std::printf("      %d copies running, %d before\n", copiesRunning(), before);
        ShowWindow(taskbar, SW_SHOW);
    }
}

// What a start does when another may hold the session: exit code 0 if it was the first.
constexpr DWORD HandedOver = 7;
int startAsInstance()
{
    return Win32::handOverToRunningInstance(L"tst_win32") ? int(HandedOver) : 0;
}

void checkOneInstance(HWND window)
{
    // Has to come before the next check: there this process takes the session, and a child started
    // after that is expected to end with HandedOver.
    check(runSelf(L"--instance") == 0, "one instance: a start that ended held the session only while it ran");
    check(!Win32::handOverToRunningInstance(L"tst_win32"), "one instance: the first start holds the session");
    ShowWindow(window, SW_MINIMIZE);
    pumpMessages();
    check(runSelf(L"--instance") == HandedOver, "one instance: a second start hands over and ends");
    check(waitFor([&] { pumpMessages(); return !IsIconic(window); }),
          "one instance: the running window is restored to the front");
}

// An unhandled exception ends a process with the exception's code as its exit code, by which the
// parent recognises this death.
constexpr DWORD CrashCode = 0xE0515700;
// The exit code of abort() in the Microsoft C runtime.
constexpr DWORD AbortExit = 3;

int dieWithWorkstationTaken(bool crash, const wchar_t *log)
{
    recordCalls();
    // Opened before the first keyboard call; otherwise "get 0" would be missing from the record
    // that the parent compares.
    keyboardCallsCopy = _wfopen(log, L"w");
    Win32::loadKeyboardLayout(L"00000419");
    HWND taskbar = findTaskbar();
    Win32::hideTaskbar();
    // Dying before the taskbar is really hidden would prove nothing, as the parent would find it
    // visible either way.
    if (!taskbar || !waitFor([&] { return !IsWindowVisible(taskbar); }))
        return 10; // nothing to restore: the parent's check fails on the exit code
    if (crash)
        RaiseException(CrashCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    std::abort();
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    // Has to be asked first: the watchers run this same program file, and one that got past this
    // line would start the tests over again.
    if (Win32::runAsTaskbarWatcher())
        return 0;
    if (argc > 1 && std::wcscmp(argv[1], L"--hold") == 0)
        return holdTaskbar(false);
    if (argc > 1 && std::wcscmp(argv[1], L"--hold-given-back") == 0)
        return holdTaskbar(true);
    if (argc > 2 && std::wcscmp(argv[1], L"--crash") == 0)
        return dieWithWorkstationTaken(true, argv[2]);
    if (argc > 2 && std::wcscmp(argv[1], L"--abort") == 0)
        return dieWithWorkstationTaken(false, argv[2]);
    if (argc > 1 && std::wcscmp(argv[1], L"--instance") == 0)
        return startAsInstance();

    recordCalls();

    const HWND taskbar = findTaskbar();
    const HWND window = createWindow();
    check(window != nullptr, "a window of our own");

    checkSystemMenu(window);
    // Without a taskbar the checks that need it are skipped and one failure is counted instead, so
    // the run cannot pass.
    if (taskbar) {
        checkTaskbar(window, taskbar);
        checkWorkstationAfterDeath(taskbar, L"--crash", CrashCode,
                                   "a crash (unhandled exception)");
        checkTaskbarAfterEndTask(taskbar);
        checkWorkstationAfterDeath(taskbar, L"--abort", AbortExit, "abort()");
    } else {
        check(false, "taskbar: wine's virtual desktop has a Shell_TrayWnd");
    }
    checkPointer();
    checkSounds();
    checkIconAndVersion();
    checkKeyboardLayouts(window);
    checkSystemCommands(window);
    checkOneInstance(window);

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
