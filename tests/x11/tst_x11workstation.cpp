// The X11 workstation as an operator meets it: a private X server with openbox and a tint2
// panel, the workstation host taking it over, and every check made from outside the host
// through a connection of the test's own. However the host ends, the panel must be back at its
// place with its flags and the keyboard exactly as it was; when the host dies without doing it,
// its guardian must do it.

#include "privatedesktop.h"

#include <QDir>
#include <QFileInfo>
#include <QPoint>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <utility>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The limit for one answer, for the host's end and for the slower waits on the server. A passing
// test does not use it up, as the waits stop once their condition holds.
constexpr int AnswerTimeoutMs = 10000;
// Also the limit within which the guardian itself must be gone, whoever did the restoring.
constexpr int AbandonedRestoreMs = 1000; // the guardian's promise

// The workstation host (workstationhost.cpp), driven through its standard input.
class Host
{
public:
    // A failed QCOMPARE or QVERIFY returns early and may leave the host running. The tests declare
    // the host after the desktop, so it is destroyed first, while the X server is still there.
    ~Host()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    // Empty when the host has taken over and said so.
    QString start(QProcessEnvironment environment, const QString &platform = QStringLiteral("xcb"))
    {
        // Replaces a platform set in the environment passed in, so the runner's own setting does
        // not decide what is tested.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        m_process.setProcessEnvironment(environment);
        // Standard output carries the answers that answer() parses. Standard error goes straight
        // to the test's own, so the host's messages show up in the test log and not among the
        // answers.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs in the child between fork and exec. Resource limits and ignored signals both
        // outlive exec, so the host would otherwise inherit the runner's; it must stay with plain
        // system calls.
        m_process.setChildProcessModifier([] {
            const rlimit noCore = {0, 0}; // the crash case must not leave a core file behind
            setrlimit(RLIMIT_CORE, &noCore);
            // Started as from a desktop, whatever the test runner ignores.
            for (const int signal : {SIGINT, SIGTERM, SIGHUP})
                std::signal(signal, SIG_DFL);
        });
        m_process.start(QStringLiteral(WORKSTATIONHOST), {});
        // The line is "ready", the window id and two times in microseconds, four words in all.
        // After a timeout answer() returns an empty string, which splits into a single empty word,
        // so the size check catches that case too.
        const QStringList ready = answer(QStringLiteral("ready")).split(QLatin1Char(' '));
        if (ready.size() != 4)
            return QStringLiteral("the host did not get ready");
        window = ready[1].toULong();
        layoutUs = ready[2].toLongLong();
        hideUs = ready[3].toLongLong();
        return QString();
    }

    // Sends a command and returns the line it answered with.
    QString command(const QString &line, const QString &reply)
    {
        // The newline ends the command. QProcess may still hold the bytes back; the waiting in
        // answer() gets them written, as no event loop runs here.
        m_process.write(line.toUtf8() + '\n');
        return answer(reply);
    }

    // For commands whose effect is the end of the host. The line may still be buffered on return,
    // so a call that waits, such as finish(), has to follow.
    void send(const QString &line) { m_process.write(line.toUtf8() + '\n'); }
    pid_t pid() const { return pid_t(m_process.processId()); }
    // To be called once, while QProcess still takes the host for running: waitForFinished() also
    // returns false for a process already known to have ended.
    bool finish()
    {
        const bool finished = m_process.waitForFinished(AnswerTimeoutMs);
        // What the host printed just before it ended, "restored" above all, is still in the
        // buffer. Without this loop said() would miss it.
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
        return finished;
    }
    QProcess &process() { return m_process; }
    // Compares whole trimmed lines, among those answer() and finish() have read so far. For the
    // last words of the host, call finish() first.
    bool said(const QString &line) const { return m_lines.contains(line); }

    // Killed, for its guardian to restore; or closed, restoring the workstation itself.
    bool end(bool killed)
    {
        if (killed) {
            // SIGKILL cannot be caught, so the host has no chance to restore anything itself and
            // the guardian is left to do it.
            kill(pid(), SIGKILL);
            return finish();
        }
        send(QStringLiteral("close"));
        // Both are asked for: an end in time without the word "restored" is a failure, as is the
        // word without the end.
        return finish() && said(QStringLiteral("restored"));
    }

    // Filled in by start() from the ready line; 0 until then.
    unsigned long window = 0;
    qint64 layoutUs = 0;
    qint64 hideUs = 0;

private:
    // Returns the first line that begins with the prefix, and an empty string when the host ends
    // or the time runs out. Lines passed over on the way are kept for said(); lines after the
    // match stay buffered for the next call.
    QString answer(const QString &prefix)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < AnswerTimeoutMs) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines << line;
                if (line.startsWith(prefix))
                    return line;
            }
            // Looked at only after the buffer is drained, so a host that answered and ended at
            // once is still heard.
            if (m_process.state() == QProcess::NotRunning)
                break;
            // Waits in slices of 100 ms, so that the clock is looked at again even when the host
            // stays silent.
            m_process.waitForReadyRead(100);
        }
        return QString();
    }

    QProcess m_process;
    QStringList m_lines;
};

struct ProcessInfo
{
    char state = 0; // 0: no such process
    pid_t parent = 0;
    pid_t session = 0;
};

ProcessInfo processInfo(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process that is gone has no such file. The default result then carries state 0, which
    // processGone() relies on.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    // "pid (name) state ppid pgrp session ...": the name may hold anything, even ")".
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 4)
        return {};
    // For "4242 (tint2) S 1 4242 4242 ..." the fields after the name are S, 1, 4242, 4242: state,
    // parent, process group, session. The group at index 2 is skipped.
    return {fields[0].at(0), pid_t(fields[1].toInt()), pid_t(fields[3].toInt())};
}

// A zombie still has its entry in /proc and is counted, so an empty list means that the children
// have been reaped as well. A process that ends between the listing and the reading has parent 0
// and drops out.
QList<pid_t> childrenOf(pid_t parent)
{
    QList<pid_t> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool isNumber = false;
        const pid_t pid = pid_t(entry.toInt(&isNumber));
        if (isNumber && processInfo(pid).parent == parent)
            children << pid;
    }
    return children;
}

// Gone for good: not running and not left as a zombie. The test is a subreaper, so a guardian
// orphaned by a killed host becomes its child and is reaped here.
bool processGone(pid_t pid)
{
    // Without the reaping a dead child would stay a zombie with a state of its own, and the wait
    // for it would never succeed. WNOHANG keeps the call from blocking on a live one; for a
    // process that is not a child it merely fails.
    waitpid(pid, nullptr, WNOHANG);
    return processInfo(pid).state == 0;
}

// What the window manager sends when the window's close button is pressed.
void closeWindow(Display *display, unsigned long window)
{
    // Zeroed first, so the parts of the event not set below go out as zeros.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever that client has selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

QString setKeyboard(const PrivateDesktop &desktop, const QString &layouts, const QString &variants)
{
    QProcess setxkbmap;
    setxkbmap.setProcessEnvironment(desktop.environment());
    // setxkbmap adds options to those already set. The empty one clears them first, so the
    // Alt+Shift toggle is the only option afterwards. Variants go by position: "nodeadkeys," with
    // "de,fr" leaves French plain.
    setxkbmap.start(QStringLiteral("setxkbmap"),
                    {QStringLiteral("-layout"), layouts, QStringLiteral("-variant"), variants,
                     QStringLiteral("-option"), QString(), QStringLiteral("-option"),
                     QStringLiteral("grp:alt_shift_toggle")});
    if (!setxkbmap.waitForFinished(AnswerTimeoutMs) || setxkbmap.exitCode() != 0)
        return QStringLiteral("setxkbmap failed (package x11-xkb-utils)");
    return QString();
}

// The panel's window vanishes in these tests while they look at it: an error is no failure.
void ignoreXErrors()
{
    // Xlib's default handler ends the program on an error. The handler holds for the whole process
    // and is not taken back, so tests that run later in the same process have it too.
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
}

// Returns 0 when the window has no usable pid. Check for that before using it with kill(), where 0
// stands for the caller's whole process group.
unsigned long windowPid(Display *display, unsigned long window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1,
                           False, XA_CARDINAL, &type, &format, &count, &remaining, &data)
            == Success
        && type == XA_CARDINAL && format == 32 && count == 1)
        pid = *reinterpret_cast<const unsigned long *>(data);
    // Xlib allocates the data, so it is freed here whether or not the checks accepted it.
    if (data)
        XFree(data);
    return pid;
}

// A 32-bit list property as text: atom names, or numbers.
QStringList windowStates(Display *display, unsigned long window, const char *property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    QStringList values;
    // Reads at most 64 items of 32 bits. A missing property or one of another type gives an empty
    // list, as the server hands out no data when the type differs.
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False,
                           type, &actualType, &format, &count, &remaining, &data)
            == Success
        && actualType == type && format == 32) {
        // Xlib hands out format 32 as an array of longs, 8 bytes apiece on a 64-bit system.
        // Reading it as 32-bit integers would go wrong there.
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < count; ++i) {
            if (type != XA_ATOM) {
                values << QString::number(items[i]);
                continue;
            }
            char *name = XGetAtomName(display, items[i]);
            values << QString::fromLatin1(name ? name : "");
            if (name)
                XFree(name);
        }
    }
    if (data)
        XFree(data);
    return values;
}

bool windowExists(Display *display, unsigned long window)
{
    XWindowAttributes attributes;
    // For a window that is gone the call returns 0, but it also raises an X error. Unless
    // ignoreXErrors() has been called, the default handler would end the test there.
    return XGetWindowAttributes(display, window, &attributes);
}

// The tint2 panels' windows: the root's children and their children (openbox frames them).
QList<unsigned long> tint2Panels(Display *display)
{
    // All candidates are collected first and examined afterwards, so the search goes exactly two
    // levels deep: a panel left unframed is a child of the root, a framed one a grandchild.
    QList<unsigned long> windows;
    QList<unsigned long> panels;
    Window root = None;
    Window parent = None;
    Window *list = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &list, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            windows << list[i];
            Window *inner = nullptr;
            unsigned int innerCount = 0;
            if (XQueryTree(display, list[i], &root, &parent, &inner, &innerCount)) {
                for (unsigned int j = 0; j < innerCount; ++j)
                    windows << inner[j];
                if (inner)
                    XFree(inner);
            }
        }
        if (list)
            XFree(list);
    }
    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    for (const unsigned long window : windows) {
        XClassHint hint = {};
        // A window without a class, or one that vanished since it was listed, is passed over.
        if (!XGetClassHint(display, window, &hint))
            continue;
        const bool tint2 = hint.res_name && qstrcmp(hint.res_name, "tint2") == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long remaining = 0;
        unsigned char *data = nullptr;
        // The first atom of the type list must be the dock type. The items == 1 test comes before
        // the data is read, because a window without the property yields no items.
        const bool isDock = XGetWindowProperty(display, window,
                                               XInternAtom(display, "_NET_WM_WINDOW_TYPE", False),
                                               0, 1, False, XA_ATOM, &type, &format, &items,
                                               &remaining, &data)
                == Success
            && items == 1 && *reinterpret_cast<const Atom *>(data) == dock;
        if (data)
            XFree(data);
        if (tint2 && isDock)
            panels << window;
    }
    return panels;
}

// Another client that the server has given a window id freed by a dead one: the same client
// slot gives the same id range, and ids within it are handed out in order. The window is never
// mapped, as a Qt program's leader window.
class Impostor
{
public:
    Impostor(const PrivateDesktop &desktop, unsigned long id, bool typedAsDock)
    {
        // Taken before the fork, so the child needs just this string to open a connection of its
        // own.
        const QByteArray name = desktop.environment().value(QStringLiteral("DISPLAY")).toLatin1();
        // The child reports through this pipe whether it got the id, and the constructor does not
        // return before that.
        int answer[2];
        if (pipe(answer) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(answer[0]);
            Display *display = XOpenDisplay(name.constData());
            Window taken = None;
            // Creates windows until the wanted id comes up. Ids rise, so one above the wanted one
            // means it has been passed and cannot come any more. The 4096 bounds the search.
            for (int i = 0; display && i < 4096; ++i) {
                const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display),
                                                          5, 7, 1, 1, 0, 0, 0);
                if (window == id) {
                    taken = window;
                    break;
                }
                // Misses are destroyed at once, so that at most the window with the wanted id
                // remains.
                XDestroyWindow(display, window);
                if (window > id)
                    break;
            }
            if (taken) {
                XClassHint hint = {const_cast<char *>("impostor"), const_cast<char *>("Impostor")};
                XSetClassHint(display, taken, &hint);
                if (typedAsDock) {
                    const Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
                    XChangeProperty(display, taken,
                                    XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
                                    32, PropModeReplace,
                                    reinterpret_cast<const unsigned char *>(&dock), 1);
                }
                // The class and type must have reached the server before the reply goes out, since
                // the test describes the window right after the constructor returns.
                XSync(display, False);
            }
            const char reply = taken ? 'y' : 'n';
            // The child stays alive because the server destroys a client's windows when its
            // connection closes. It pauses until the destructor kills it.
            if (write(answer[1], &reply, 1) == 1 && taken)
                for (;;)
                    pause();
            // Leaves without the exit handlers and buffered output that the child inherited from
            // the test program; exit() would run them a second time.
            _exit(0);
        }
        // With the parent's copy of the write end closed, read() returns 0 if the child dies
        // without replying, instead of blocking for ever.
        close(answer[1]);
        char reply = 0;
        m_holdsId = m_pid > 0 && read(answer[0], &reply, 1) == 1 && reply == 'y';
        close(answer[0]);
    }
    ~Impostor()
    {
        // The pid is still -1 when the pipe or the fork failed. Passed to kill(), -1 would signal
        // every process the user may signal.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool holdsId() const { return m_holdsId; }

private:
    pid_t m_pid = -1;
    bool m_holdsId = false;
};

// Windows mapped at the top level of the desktop (or into a frame by the window manager),
// seen through a connection of its own.
class MapWatch
{
public:
    explicit MapWatch(const PrivateDesktop &desktop)
        : m_display(XOpenDisplay(
            desktop.environment().value(QStringLiteral("DISPLAY")).toLatin1().constData()))
    {
        if (m_display) {
            // The mask reports maps of the root's direct children. For a panel that the window
            // manager frames, that child is the frame.
            XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
            // The selection must be in force at the server before the caller starts a panel, or an
            // early map would go unreported.
            XSync(m_display, False);
        }
    }
    ~MapWatch()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    // Remembers what it saw: after the first map it stays true, even if the window is hidden
    // again. Without a connection it stays false, so the test waiting for a map fails.
    bool sawMap()
    {
        // XNextEvent blocks on an empty queue, so it is called only while XPending reports
        // something waiting.
        while (m_display && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            m_mapped = m_mapped || event.type == MapNotify;
        }
        return m_mapped;
    }

private:
    Display *m_display;
    bool m_mapped = false;
};

} // namespace

class TestX11Workstation : public QObject
{
    Q_OBJECT

private slots:
    // Orphaned descendants now come to this process and not to init. It has to be set before a
    // host dies, as the new parent is chosen at that moment.
    void initTestCase() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

    void anyEnd_givesTheWorkstationBack_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("layouts");
        QTest::addColumn<QString>("variants");
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("groupsWhileRunning");
        QTest::addColumn<bool>("byGuardian");
        // "de,fr" leaves two of the four groups XKB allows free, so English (US) and then Russian
        // are added behind them and nothing is replaced.
        const QStringList fromTwo = {QStringLiteral("German (no dead keys)"),
                                     QStringLiteral("French"), QStringLiteral("English (US)"),
                                     QStringLiteral("Russian")};
        // Groups count from 0, so 1 is French here. The host switches away from it, and the
        // comparison at the end shows whether it came back.
        QTest::newRow("window closed") << "close" << "de,fr" << "nodeadkeys," << 1 << fromTwo << false;
        QTest::newRow("SIGTERM") << "SIGTERM" << "de,fr" << "nodeadkeys," << 1 << fromTwo << false;
        QTest::newRow("SIGINT") << "SIGINT" << "de,fr" << "nodeadkeys," << 0 << fromTwo << false;
        QTest::newRow("SIGHUP") << "SIGHUP" << "de,fr" << "nodeadkeys," << 1 << fromTwo << false;
        // Both layouts configured already: only the group moves, the keymap stays.
        QTest::newRow("SIGTERM, layouts there already")
            << "SIGTERM" << "ru,de,us" << ",," << 1
            << QStringList{QStringLiteral("Russian"), QStringLiteral("German"),
                           QStringLiteral("English (US)")}
            << false;
        // Four groups: "us" takes the last one's place, then "ru" takes it from "us".
        QTest::newRow("SIGKILL, four groups")
            << "SIGKILL" << "de,fr,it,es" << ",,," << 2
            << QStringList{QStringLiteral("German"), QStringLiteral("French"),
                           QStringLiteral("Italian"), QStringLiteral("Russian")}
            << true;
        // A host that crashes runs none of its own restoring, so this row and the next expect the
        // guardian to do the work.
        QTest::newRow("crash") << "SIGSEGV" << "de,fr" << "nodeadkeys," << 1 << fromTwo << true;
        QTest::newRow("X connection lost") << "xkill" << "de,fr" << "nodeadkeys," << 1 << fromTwo
                                           << true;
    }
    void anyEnd_givesTheWorkstationBack()
    {
        QFETCH(QString, end);
        QFETCH(QString, layouts);
        QFETCH(QString, variants);
        QFETCH(int, group);
        QFETCH(QStringList, groupsWhileRunning);
        QFETCH(bool, byGuardian);

        PrivateDesktop desktop;
        // start() and setKeyboard() return an empty string on success and the reason otherwise, so
        // a failed QCOMPARE prints the reason.
        QCOMPARE(desktop.start(PrivateDesktop::With::WindowManagerAndPanel), QString());
        Display *display = desktop.display();
        QCOMPARE(setKeyboard(desktop, layouts, variants), QString());
        lockKeyboardGroup(display, group);
        // The state kept for the comparison must not be read before the locked group shows at the
        // server.
        QVERIFY(waitUntil([&] { return keyboardState(display).group == group; }, 1000));
        const QString panelBefore = describePanel(display, desktop.panel());
        // Taken after the keyboard is set up and before the host starts. Moved past the start, it
        // would record the state the host has changed.
        const KeyboardState keyboardBefore = keyboardState(display);

        Host host;
        QCOMPARE(host.start(desktop.environment()), QString());
        qInfo("US layout %lld us, taskbar hidden %lld us", host.layoutUs, host.hideUs);

        // The guardian: off the terminal and the host's input and output.
        const QList<pid_t> guardians = childrenOf(host.pid());
        // Exactly one child is expected. The list is read while the host lives, since the guardian
        // passes to another parent once the host is dead.
        QCOMPARE(guardians.size(), 1);
        const pid_t guardian = guardians.front();
        // The process leads its own session, so closing the terminal or interrupting the host's
        // foreground group does not reach it.
        QCOMPARE(processInfo(guardian).session, guardian);
        for (const char *stream : {"0", "1", "2"})
            QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(guardian).arg(stream))
                         .symLinkTarget(),
                     QStringLiteral("/dev/null"));

        // Checked without a wait: the panel has to be hidden by the time the host says it is
        // ready.
        QVERIFY(!panelViewable(display, desktop.panel()));
        // Put in force once the host's window is active.
        waitUntil([&] { return keyboardState(display).activeName() == QLatin1String("English (US)"); },
                  AnswerTimeoutMs);
        KeyboardState running = keyboardState(display);
        QCOMPARE(running.activeName(), QStringLiteral("English (US)"));
        QCOMPARE(host.command(QStringLiteral("layout 00000419"), QStringLiteral("layout")),
                 QStringLiteral("layout 00000419"));
        running = keyboardState(display);
        QCOMPARE(running.activeName(), QStringLiteral("Russian"));
        // Compares the whole list in order, so a layout added in the wrong place or one too many
        // fails here even with the right group active.
        QCOMPARE(running.groupNames, groupsWhileRunning);

        if (end == QLatin1String("close")) {
            closeWindow(display, host.window);
        } else if (end == QLatin1String("xkill")) {
            // The server closes the connection of the client that owns the window. No message
            // reaches the program first, unlike with closeWindow().
            XKillClient(display, host.window);
            XSync(display, False);
        } else {
            // Anything not named in this chain is sent as SIGSEGV, so a new row with another
            // signal needs a branch of its own.
            const int signal = end == QLatin1String("SIGTERM") ? SIGTERM
                : end == QLatin1String("SIGINT")                ? SIGINT
                : end == QLatin1String("SIGHUP")                ? SIGHUP
                : end == QLatin1String("SIGKILL")               ? SIGKILL
                                                                : SIGSEGV;
            kill(host.pid(), signal);
        }
        QVERIFY(host.finish());

        if (byGuardian) {
            // Had the host restored things itself, the comparisons below would pass without the
            // guardian having done anything.
            QVERIFY(!host.said(QStringLiteral("restored")));
            // The result is left unchecked on purpose of the comparisons below: they fail in its
            // place and print both descriptions.
            waitUntil([&] {
                return describePanel(display, desktop.panel()) == panelBefore
                    && keyboardState(display).describe() == keyboardBefore.describe();
            }, AbandonedRestoreMs);
        } else {
            // A signal with its default action would show as a crash exit. A normal exit with code
            // 0 shows that the host caught it and shut down in order.
            QCOMPARE(host.process().exitStatus(), QProcess::NormalExit);
            QCOMPARE(host.process().exitCode(), 0);
            QVERIFY(host.said(QStringLiteral("restored")));
            // Given back before the host ended, and its guardian reaped by the host: not even
            // a zombie is left over (one would now be this test's, as the subreaper).
            QCOMPARE(processInfo(guardian).state, '\0');
            // The window manager takes the panel in again after the host has asked for it.
            waitUntil([&] { return describePanel(display, desktop.panel()) == panelBefore; }, 1000);
        }
        QCOMPARE(describePanel(display, desktop.panel()), panelBefore);
        QCOMPARE(keyboardState(display).describe(), keyboardBefore.describe());
        QVERIFY(waitUntil([&] { return processGone(guardian); }, AbandonedRestoreMs));
    }

    // The panel killed mid-test, and another client given its window id: whoever restores
    // must leave that window as it is, not make a dock of it.
    void reusedWindowId_otherClientsWindowLeftAlone_data()
    {
        QTest::addColumn<bool>("typedAsDock");
        QTest::addColumn<bool>("byGuardian");
        // The four rows cross two questions: whether the new window claims to be a dock, which
        // rules out telling by type alone, and who does the restoring.
        QTest::newRow("plain window, host restores") << false << false;
        QTest::newRow("plain window, guardian restores") << false << true;
        QTest::newRow("dock-typed window, host restores") << true << false;
        QTest::newRow("dock-typed window, guardian restores") << true << true;
    }
    void reusedWindowId_otherClientsWindowLeftAlone()
    {
        // The panel's window is asked about while it disappears, and the default handler would end
        // the test at the first such error.
        ignoreXErrors();
        QFETCH(bool, typedAsDock);
        QFETCH(bool, byGuardian);

        PrivateDesktop desktop;
        QCOMPARE(desktop.start(PrivateDesktop::With::WindowManagerAndPanel), QString());
        Display *display = desktop.display();
        const unsigned long panel = desktop.panel();
        const pid_t panelPid = pid_t(windowPid(display, panel));
        // Guards the kill() below: with pid 0 the signal would go to the test's own process group.
        QVERIFY(panelPid > 0);

        Host host;
        QCOMPARE(host.start(desktop.environment()), QString());
        const QList<pid_t> guardians = childrenOf(host.pid());
        QCOMPARE(guardians.size(), 1);
        QVERIFY(!panelViewable(display, panel));

        // With the panel's process dead the server closes its connection and destroys its windows,
        // which frees the id for the next client.
        kill(panelPid, SIGKILL);
        // The id must be free before the Impostor connects; a client started too early would be
        // given a different range.
        QVERIFY(waitUntil([&] { return !windowExists(display, panel); }, AnswerTimeoutMs));
        Impostor impostor(desktop, panel, typedAsDock);
        // Without the id the rest would prove nothing, as the host would find no window there to
        // confuse with the panel.
        QVERIFY2(impostor.holdsId(),
                 "the server did not give the panel's id to the next client");
        // Read after the Impostor has set class and type, so a later difference can only come from
        // the time of the restoring.
        const QString before = describePanel(display, panel);

        // The row's flag decides the way out: killed, the guardian acts; closed, the host does.
        QVERIFY(host.end(byGuardian));
        QVERIFY(waitUntil([&] { return processGone(guardians.front()); }, AbandonedRestoreMs));
        QThread::msleep(300); // for the window manager, had the window been mapped
        QCOMPARE(describePanel(display, panel), before);
    }

    // A panel that comes back while the host holds the desktop is hidden again, and shown at
    // the end with the others.
    void panelBackMidTest_hiddenAgain_data()
    {
        QTest::addColumn<bool>("newPanel"); // otherwise tint2 reloads (SIGUSR1)
        QTest::addColumn<bool>("byGuardian");
        QTest::newRow("tint2 reloads, host restores") << false << false;
        QTest::newRow("tint2 reloads, guardian restores") << false << true;
        QTest::newRow("another panel started, host restores") << true << false;
        QTest::newRow("another panel started, guardian restores") << true << true;
    }
    void panelBackMidTest_hiddenAgain()
    {
        ignoreXErrors();
        QFETCH(bool, newPanel);
        QFETCH(bool, byGuardian);

        PrivateDesktop desktop;
        QCOMPARE(desktop.start(PrivateDesktop::With::WindowManagerAndPanel), QString());
        Display *display = desktop.display();
        // One description serves for all panels at the end, the newly started one included, so it
        // is taken while the panel is still untouched.
        const QString panelBefore = describePanel(display, desktop.panel());

        Host host;
        QCOMPARE(host.start(desktop.environment()), QString());
        const QList<pid_t> guardians = childrenOf(host.pid());
        QCOMPARE(guardians.size(), 1);
        QVERIFY(!panelViewable(display, desktop.panel()));

        // Created after the host has hidden the panel and before one comes back, so the first map
        // it reports belongs to the return.
        MapWatch watch(desktop);
        QProcess secondPanel;
        // Runs on an early return from a failed check as well. Declared after the process and the
        // desktop, it stops the panel while both still exist.
        const auto stopSecondPanel = qScopeGuard([&] {
            secondPanel.kill();
            secondPanel.waitForFinished(2000);
        });
        QElapsedTimer clock;
        clock.start();
        if (newPanel) {
            secondPanel.setProcessEnvironment(desktop.environment());
            secondPanel.setStandardOutputFile(QProcess::nullDevice());
            secondPanel.setStandardErrorFile(QProcess::nullDevice());
            secondPanel.start(QStringLiteral("tint2"), {});
            QVERIFY(secondPanel.waitForStarted(AnswerTimeoutMs));
        } else {
            kill(pid_t(windowPid(display, desktop.panel())), SIGUSR1);
        }
        // A reload leaves a single tint2 panel, a second process makes two. The panels are
        // searched for anew each time, so a window with a new id is found too.
        const int panels = newPanel ? 2 : 1;
        // The count is part of the condition: with no panel there at the moment, none_of alone
        // would be true.
        const auto allHidden = [&] {
            const QList<unsigned long> found = tint2Panels(display);
            return found.size() == panels
                && std::none_of(found.begin(), found.end(),
                                [&](unsigned long w) { return panelViewable(display, w); });
        };
        // -1 means that no map has been seen yet; 0 would be a valid time.
        qint64 mappedMs = -1;
        // The map has to be seen first. Right after the reload signal the old panel is still
        // hidden, so allHidden() alone could be true before anything came back.
        QVERIFY2(waitUntil([&] {
                     if (mappedMs < 0 && watch.sawMap())
                         mappedMs = clock.elapsed();
                     return mappedMs >= 0 && allHidden();
                 }, 5000),
                 "the panel that came back was not hidden again");
        qInfo("the panel came back at %lld ms and was hidden again by %lld ms", mappedMs,
              clock.elapsed());
        // And it stays hidden.
        QVERIFY(!waitUntil([&] { return !allHidden(); }, 1500));

        QVERIFY(host.end(byGuardian));
        const auto allBack = [&] {
            const QList<unsigned long> found = tint2Panels(display);
            return found.size() == panels
                && std::all_of(found.begin(), found.end(), [&](unsigned long w) {
                       return describePanel(display, w) == panelBefore;
                   });
        };
        // Only gives the window manager time. The loop below reports which panel differs and how.
        waitUntil(allBack, 2000);
        for (const unsigned long window : tint2Panels(display))
            QCOMPARE(describePanel(display, window), panelBefore);
        // Needed beside the loop, which passes without a single comparison when no panel is found.
        QCOMPARE(tint2Panels(display).size(), panels);
        QVERIFY(waitUntil([&] { return processGone(guardians.front()); }, AbandonedRestoreMs));
    }

    // A panel drawn by the compositor is no window: only a work area smaller than the screen
    // tells of it. The window covers it, full screen; beside a dock it stays maximized.
    void panelOutsideWindows_windowFullScreen_data()
    {
        QTest::addColumn<bool>("dockPanel");
        QTest::addColumn<QString>("state");
        // Both rows have the same work area. What differs is whether a dock window accounts for
        // the missing strip, and that decides the state expected.
        QTest::newRow("strip kept, no dock") << false << "_NET_WM_STATE_FULLSCREEN";
        QTest::newRow("dock panel") << true << "_NET_WM_STATE_MAXIMIZED_HORZ";
    }
    void panelOutsideWindows_windowFullScreen()
    {
        QFETCH(bool, dockPanel);
        QFETCH(QString, state);
        PrivateDesktop desktop;
        QCOMPARE(desktop.start(dockPanel ? PrivateDesktop::With::WindowManagerAndPanel
                                         : PrivateDesktop::With::WindowManagerKeepingStrip),
                 QString());
        Display *display = desktop.display();
        const auto workArea = [&] {
            return windowStates(display, DefaultRootWindow(display), "_NET_WORKAREA", XA_CARDINAL);
        };
        // _NET_WORKAREA lists x, y, width and height, so index 3 is the height of the first
        // desktop. The wait makes sure the strip is taken off before the host looks; value() gives
        // an empty string while the property is missing.
        QVERIFY2(waitUntil([&] { return workArea().value(3) == QStringLiteral("738"); }, 5000),
                 qPrintable(workArea().join(QLatin1Char(' '))));

        Host host;
        QCOMPARE(host.start(desktop.environment()), QString());
        // The state is set by the window manager and can follow the ready line, so it is polled.
        // Other states beside the expected one do no harm.
        QVERIFY2(waitUntil([&] {
                     return windowStates(display, host.window, "_NET_WM_STATE", XA_ATOM)
                         .contains(state);
                 }, 5000),
                 qPrintable(windowStates(display, host.window, "_NET_WM_STATE", XA_ATOM)
                                .join(QLatin1Char(' '))));
        QVERIFY(host.end(false));
    }

    // While the program is active, another program's group lock is answered; the layout key
    // pressed at the keyboard is the respondent's own choice and stands.
    void heldLayout_otherProgramAnswered_layoutKeyLeftAlone()
    {
        PrivateDesktop desktop;
        QCOMPARE(desktop.start(PrivateDesktop::With::WindowManagerAndPanel), QString());
        Display *display = desktop.display();
        // With two groups the toggle has one place to go: from Russian, group 1, it wraps round to
        // English, group 0.
        QCOMPARE(setKeyboard(desktop, QStringLiteral("us,ru"), QStringLiteral(",")), QString());

        Host host;
        QCOMPARE(host.start(desktop.environment()), QString());
        QCOMPARE(host.command(QStringLiteral("layout 00000419"), QStringLiteral("layout")),
                 QStringLiteral("layout 00000419"));
        // Put once the host's window is active.
        QVERIFY(waitUntil([&] { return keyboardState(display).activeName() == QLatin1String("Russian"); },
                          AnswerTimeoutMs));

        // Group 0 is English (US) in "us,ru". The request comes from the test's connection, so to
        // the host it is another program's.
        lockKeyboardGroup(display, 0);
        QVERIFY(waitUntil([&] { return keyboardState(display).activeName() == QLatin1String("Russian"); },
                          AnswerTimeoutMs));

        // Alt+Shift, as the layout key of setKeyboard(), through XTEST: no group request.
        const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        // Shift goes down while Alt is held, which makes the toggle, and both are released so that
        // no modifier stays stuck. CurrentTime is 0, here the delay in milliseconds.
        for (const auto &[key, down] : {std::pair{alt, True}, {shift, True}, {shift, False}, {alt, False}})
            XTestFakeKeyEvent(display, key, down, CurrentTime);
        XSync(display, False);
        QVERIFY(waitUntil([&] { return keyboardState(display).activeName() == QLatin1String("English (US)"); },
                          AnswerTimeoutMs));
        // English is already in force at this point, so comparing at once would not show whether
        // the host puts Russian back a moment later.
        QTest::qWait(500); // well past the program's look at a change
        QCOMPARE(keyboardState(display).activeName(), QStringLiteral("English (US)"));
        QVERIFY(host.end(false));
    }

    void withoutWindowManager_layoutAndPointerStillWork()
    {
        PrivateDesktop desktop;
        QCOMPARE(desktop.start(PrivateDesktop::With::ServerOnly), QString());
        Display *display = desktop.display();
        QCOMPARE(setKeyboard(desktop, QStringLiteral("de"), QString()), QString());
        const KeyboardState before = keyboardState(display);

        Host host;
        QCOMPARE(host.start(desktop.environment()), QString());
        // No wait here, unlike in the tests with a window manager: the layout has to be in force
        // when the host says it is ready.
        QCOMPARE(keyboardState(display).activeName(), QStringLiteral("English (US)"));
        // The second point is the corner of the screen, where both coordinates are at their
        // lowest.
        for (const QPoint point : {QPoint(700, 500), QPoint(0, 0)}) {
            QCOMPARE(host.command(QStringLiteral("warp %1 %2").arg(point.x()).arg(point.y()),
                                  QStringLiteral("warp")),
                     QStringLiteral("warp"));
            // Read through the test's own connection, so the host's answer is not taken on its
            // word.
            QCOMPARE(pointerPosition(display), point);
        }
        host.send(QStringLiteral("close"));
        QVERIFY(host.finish());
        QCOMPARE(host.process().exitCode(), 0);
        QCOMPARE(keyboardState(display).describe(), before.describe());
    }

    void missingRulesFile_keyboardLeftAlone()
    {
        PrivateDesktop desktop;
        QCOMPARE(desktop.start(PrivateDesktop::With::ServerOnly), QString());
        Display *display = desktop.display();
        QCOMPARE(setKeyboard(desktop, QStringLiteral("de"), QString()), QString());
        // Five strings, each closed by a NUL: rules, model, layout, then empty variant and
        // options. That is 23 + 6 + 3 + 1 + 1 = 34 bytes, the last being the literal's own
        // terminator. The length is given because a plain conversion would stop at the first NUL.
        writeRulesNames(display, QByteArray("qirnwosk-no-such-rules\0pc105\0de\0\0", 34));
        const KeyboardState before = keyboardState(display);

        Host host;
        QCOMPARE(host.start(desktop.environment()), QString());
        // The host still gets ready without its layout, and the keyboard is compared while it runs
        // as well as after its end.
        QCOMPARE(keyboardState(display).describe(), before.describe());
        host.send(QStringLiteral("close"));
        QVERIFY(host.finish());
        QCOMPARE(host.process().exitCode(), 0);
        QCOMPARE(keyboardState(display).describe(), before.describe());
    }

    // Under another windowing system the program gets the do-nothing workstation, and the
    // guardian it forked before knowing goes at once.
    void notOnX11_nothingChangedAndNoGuardianLeft()
    {
        PrivateDesktop desktop;
        QCOMPARE(desktop.start(PrivateDesktop::With::WindowManagerAndPanel), QString());
        Display *display = desktop.display();
        const KeyboardState before = keyboardState(display);

        Host host;
        QCOMPARE(host.start(desktop.environment(), QStringLiteral("offscreen")), QString());
        // The list would include a zombie, so the guardian must have been reaped too by the time
        // the host is ready.
        QVERIFY(childrenOf(host.pid()).isEmpty());
        QVERIFY(panelViewable(display, desktop.panel()));
        QCOMPARE(keyboardState(display).describe(), before.describe());
        host.send(QStringLiteral("close"));
        QVERIFY(host.finish());
        QCOMPARE(host.process().exitCode(), 0);
    }
};

// The test itself runs on a QCoreApplication and needs no display. Its X connections go to the
// private server, so a desktop in use is not touched.
QTEST_GUILESS_MAIN(TestX11Workstation)
#include "tst_x11workstation.moc"
