// Starts a program on the X display and times it from outside: exec to its first top-level
// window becoming viewable (MapNotify on the root), and to that window's first paint (an XDamage
// object on every new top-level window, so no drawing is missed). Optionally plays a whole test
// into it with XTest, then reads its peak resident memory. Prints one line of key=value pairs.
//
//   qirnwosk_xwatch [--whole-test] [--check-finish] [--settle MS] [--smaps FILE] [--any-pid] [--verbose]
//                   -- PROGRAM ARGS...
//
// --smaps copies the program's /proc/PID/smaps at the end into FILE, to see where memory went;
// --any-pid takes windows of any process (a program started through a wrapper such as heaptrack).
//
// Times are milliseconds of CLOCK_MONOTONIC from just before fork(); an event is stamped when it
// is read off the connection, which blocks in poll(), so the stamp trails the server by well
// under a millisecond.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Windows vanish while we look at them; that is normal here.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

struct Options
{
    bool wholeTest = false;
    bool checkFinish = false;
    bool verbose = false;
    bool anyPid = false;
    double settleMs = 150; // a paint burst is over after this long without damage
    const char *smaps = nullptr;
    std::vector<char *> command;
};

class Watcher
{
public:
    Watcher(Display *display, const Options &options) : m_dpy(display), m_opt(options)
    {
        m_root = DefaultRootWindow(m_dpy);
        int error = 0;
        if (!XDamageQueryExtension(m_dpy, &m_damageEvent, &error)) {
            std::fprintf(stderr, "xwatch: the X server has no DAMAGE extension\n");
            std::exit(2);
        }
        int major = 0, minor = 0;
        if (!XTestQueryExtension(m_dpy, &error, &error, &major, &minor)) {
            std::fprintf(stderr, "xwatch: the X server has no XTEST extension\n");
            std::exit(2);
        }
        m_netWmPid = XInternAtom(m_dpy, "_NET_WM_PID", False);
        XSelectInput(m_dpy, m_root, SubstructureNotifyMask);
        XSync(m_dpy, False);
    }

    int run()
    {
        m_start = nowMs();
        m_child = fork();
        if (m_child == 0) {
            close(ConnectionNumber(m_dpy));
            execvp(m_opt.command[0], m_opt.command.data());
            std::fprintf(stderr, "xwatch: cannot run %s: %s\n", m_opt.command[0], std::strerror(errno));
            _exit(127);
        }
        if (m_child < 0) {
            std::perror("xwatch: fork");
            return 2;
        }

        // Start-up: the main window viewable, then painted, then quiet.
        pumpUntil([this] { return m_lastDamage > 0 && nowMs() - m_lastDamage >= m_opt.settleMs; }, 10000);
        const double mapped = m_mapped, firstPaint = m_firstPaint, settled = m_lastDamage;
        const int burst = m_damageCount;

        bool finished = false;
        if (m_opt.wholeTest && m_main)
            finished = playWholeTest();

        if (m_opt.smaps) {
            std::ifstream from("/proc/" + std::to_string(m_child) + "/smaps");
            std::ofstream to(m_opt.smaps);
            to << from.rdbuf();
        }
        const long hwm = statusField("VmHWM:");
        const long rss = statusField("VmRSS:");
        const int status = endChild();

        std::printf("map_ms=%.2f paint_ms=%.2f settled_ms=%.2f paints=%d hwm_kib=%ld rss_kib=%ld",
                    rel(mapped), rel(firstPaint), rel(settled), burst, hwm, rss);
        if (m_opt.wholeTest)
            std::printf(" finished=%d", m_opt.checkFinish ? int(finished) : -1);
        std::printf(" exit=%d\n", status);
        return m_mapped > 0 && m_firstPaint > 0 ? 0 : 1;
    }

private:
    double rel(double t) const { return t > 0 ? t - m_start : -1; }

    long windowPid(Window w)
    {
        auto known = m_pids.find(w);
        if (known != m_pids.end() && known->second != 0)
            return known->second;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        long pid = 0;
        if (XGetWindowProperty(m_dpy, w, m_netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                               &after, &data) == Success
            && data && format == 32 && count == 1)
            pid = long(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        m_pids[w] = pid;
        return pid;
    }

    bool ours(Window w)
    {
        const long pid = windowPid(w);
        return pid == m_child || (m_opt.anyPid && pid != 0);
    }

    bool viewable(Window w)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_dpy, w, &attributes) && attributes.map_state == IsViewable;
    }

    // A top-level window of the child became visible (directly on the root, or inside the frame
    // the window manager put it in).
    void checkMapped(Window client, double at)
    {
        if (!ours(client) || !viewable(client))
            return;
        if (m_shown.insert(client).second) {
            ++m_windowsShown;
            if (m_opt.verbose)
                std::fprintf(stderr, "%8.2f mapped 0x%lx\n", at - m_start, client);
        }
        if (!m_main) {
            m_main = client;
            m_mapped = at;
        }
    }

    void handle(XEvent &event, double at)
    {
        if (event.type == CreateNotify && event.xcreatewindow.parent == m_root
            && !event.xcreatewindow.override_redirect) {
            const Window w = event.xcreatewindow.window;
            XSelectInput(m_dpy, w, StructureNotifyMask);
            m_damage[w] = XDamageCreate(m_dpy, w, XDamageReportNonEmpty);
        } else if (event.type == ReparentNotify) {
            if (event.xreparent.parent != m_root)
                m_clientOf[event.xreparent.parent] = event.xreparent.window;
        } else if (event.type == MapNotify) {
            const Window w = event.xmap.window;
            auto client = m_clientOf.find(w);
            checkMapped(client != m_clientOf.end() ? client->second : w, at);
        } else if (event.type == DestroyNotify) {
            const Window w = event.xdestroywindow.window;
            m_damage.erase(w);
            m_shown.erase(w);
        } else if (event.type == m_damageEvent + XDamageNotify) {
            const auto &damage = reinterpret_cast<XDamageNotifyEvent &>(event);
            XDamageSubtract(m_dpy, damage.damage, None, None);
            if (damage.drawable == m_main || (!m_main && ours(damage.drawable))) {
                ++m_damageCount;
                if (m_firstPaint == 0)
                    m_firstPaint = at;
                m_lastDamage = at;
                if (m_opt.verbose)
                    std::fprintf(stderr, "%8.2f damage %dx%d+%d+%d\n", at - m_start, damage.area.width,
                                 damage.area.height, damage.area.x, damage.area.y);
            }
        }
    }

    // Reads and handles events until done() or the time is up.
    void pumpUntil(const std::function<bool()> &done, double timeoutMs)
    {
        const double deadline = nowMs() + timeoutMs;
        for (;;) {
            while (XPending(m_dpy)) {
                XEvent event;
                XNextEvent(m_dpy, &event);
                handle(event, nowMs());
            }
            if (done())
                return;
            const double left = deadline - nowMs();
            if (left <= 0)
                return;
            pollfd fd{ConnectionNumber(m_dpy), POLLIN, 0};
            poll(&fd, 1, int(left < 5 ? left + 1 : 5));
            int status = 0;
            if (waitpid(m_child, &status, WNOHANG) == m_child) {
                m_exited = true;
                m_exitStatus = status;
                return;
            }
        }
    }

    void pause(double ms)
    {
        const double until = nowMs() + ms;
        pumpUntil([until] { return nowMs() >= until; }, ms + 1);
    }

    void key(KeySym symbol)
    {
        const KeyCode code = XKeysymToKeycode(m_dpy, symbol);
        XTestFakeKeyEvent(m_dpy, code, True, 0);
        XTestFakeKeyEvent(m_dpy, code, False, 0);
        XFlush(m_dpy);
    }

    void type(const char *text)
    {
        for (const char *c = text; *c; ++c) {
            key(*c == '-' ? XK_minus : KeySym(*c)); // letters and digits are their own keysyms
            pause(15);
        }
    }

    void pointerTo(int x, int y)
    {
        XTestFakeMotionEvent(m_dpy, -1, x, y, 0);
        XFlush(m_dpy);
    }

    void pointerAt(int &x, int &y)
    {
        Window rootReturn, child;
        int wx, wy;
        unsigned int mask;
        XQueryPointer(m_dpy, m_root, &rootReturn, &child, &x, &y, &wx, &wy, &mask);
    }

    void quiet() // until the window has painted what the last input asked for
    {
        const double since = nowMs();
        pumpUntil([this, since] { return nowMs() - std::max(since, m_lastDamage) >= 40; }, 2000);
    }

    // The operator's and the respondent's whole job, the way the system test plays it: the
    // window menu's last entry, the About box's OK, a code and a name, the instruction screen
    // and 87 answers. Works on any window: what it does not understand it just receives.
    bool playWholeTest()
    {
        XSetInputFocus(m_dpy, m_main, RevertToParent, CurrentTime);
        pointerTo(600, 500);
        pause(30);
        XTestFakeButtonEvent(m_dpy, 3, True, 0);
        XTestFakeButtonEvent(m_dpy, 3, False, 0);
        XFlush(m_dpy);
        pause(150);
        key(XK_Up);
        pause(30);
        const int shownBefore = m_windowsShown;
        key(XK_Return);
        pumpUntil([this, shownBefore] { return m_windowsShown > shownBefore; }, 400); // the About box
        pause(100);
        key(XK_Return);
        pause(150);
        type("a-17");
        key(XK_Return);
        pause(50);
        type("ivanov");
        key(XK_Return);
        quiet();
        key(XK_Return); // leave the instruction screen
        quiet();
        for (int item = 1; item <= 87; ++item) {
            if (item == 87)
                pointerTo(700, 700);
            key(XK_1 + (item * 7) % 5);
            pause(10);
            key(XK_Return);
            quiet();
        }
        pause(200);
        int x = -1, y = -1;
        pointerAt(x, y);
        return x == 0 && y == 0; // the finish parks the pointer
    }

    long statusField(const char *field) const
    {
        std::ifstream status("/proc/" + std::to_string(m_child) + "/status");
        std::string line;
        const size_t n = std::strlen(field);
        while (std::getline(status, line)) {
            if (line.compare(0, n, field) == 0)
                return std::atol(line.c_str() + n);
        }
        return -1;
    }

    int endChild()
    {
        if (!m_exited) {
            kill(m_child, SIGTERM);
            for (int i = 0; i < 500; ++i) {
                if (waitpid(m_child, &m_exitStatus, WNOHANG) == m_child) {
                    m_exited = true;
                    break;
                }
                pause(10);
            }
            if (!m_exited) {
                kill(m_child, SIGKILL);
                waitpid(m_child, &m_exitStatus, 0);
                return 137;
            }
        }
        return WIFEXITED(m_exitStatus) ? WEXITSTATUS(m_exitStatus) : 128 + WTERMSIG(m_exitStatus);
    }

    Display *m_dpy;
    const Options &m_opt;
    Window m_root = 0;
    int m_damageEvent = 0;
    Atom m_netWmPid = 0;
    pid_t m_child = -1;
    bool m_exited = false;
    int m_exitStatus = 0;
    double m_start = 0;
    Window m_main = 0;
    double m_mapped = 0, m_firstPaint = 0, m_lastDamage = 0;
    int m_damageCount = 0;
    int m_windowsShown = 0;
    std::map<Window, Damage> m_damage;
    std::map<Window, long> m_pids;
    std::map<Window, Window> m_clientOf; // frame -> the client window the manager put in it
    std::set<Window> m_shown;
};

} // namespace

int main(int argc, char **argv)
{
    Options options;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (!std::strcmp(argv[i], "--whole-test"))
            options.wholeTest = true;
        else if (!std::strcmp(argv[i], "--check-finish"))
            options.checkFinish = true;
        else if (!std::strcmp(argv[i], "--any-pid"))
            options.anyPid = true;
        else if (!std::strcmp(argv[i], "--verbose"))
            options.verbose = true;
        else if (!std::strcmp(argv[i], "--settle") && i + 1 < argc)
            options.settleMs = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--smaps") && i + 1 < argc)
            options.smaps = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: %s [--whole-test] [--check-finish] [--settle MS] [--smaps FILE] [--any-pid] [--verbose] "
                         "-- PROGRAM ARGS...\n",
                         argv[0]);
            return 2;
        }
    }
    for (++i; i < argc; ++i)
        options.command.push_back(argv[i]);
    if (options.command.empty()) {
        std::fprintf(stderr, "xwatch: no program given\n");
        return 2;
    }
    options.command.push_back(nullptr);

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xwatch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    Watcher watcher(display, options);
    const int result = watcher.run();
    XCloseDisplay(display);
    return result;
}
