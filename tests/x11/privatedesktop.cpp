/*
 * Runs a private X server and, on request, a window manager and a panel, then reads back over Xlib
 * what became of them. start() builds the layers in order, and each waits for the one before: the
 * server names its display, that name goes into the environment given to the clients, openbox
 * announces itself on the root window, and the panel has to hold still. The destructor takes the
 * layers down in reverse. The free functions need only a Display pointer and share the property
 * helpers of the unnamed namespace.
 */
#include "privatedesktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPoint>
#include <QStandardPaths>
#include <QThread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace {

// Limits each wait of start() on its own, not their sum. With the panel there are five of them:
// the server, two program launches and two polls.
constexpr int StartTimeoutMs = 10000;

// False makes the server create a missing atom, so asking for a property nobody has set yet reads
// as absent rather than failing here.
Atom atom(Display *display, const char *name)
{
    return XInternAtom(display, name, False);
}

// None has to be caught first: XGetAtomName raises BadAtom for it, and Xlib's default error
// handler ends the process. Keymap groups without a name arrive here as None.
QString atomName(Display *display, Atom value)
{
    if (value == None)
        return QString();
    char *name = XGetAtomName(display, value);
    const QString text = QString::fromUtf8(name ? name : "");
    if (name)
        XFree(name);
    return text;
}

// An empty list can mean a missing property, one of another type, or one with no items. present
// tells the last from the others: it is true only when type and format match.
QList<unsigned long> longsProperty(Display *display, Window window, const char *name, Atom type,
                                   bool *present = nullptr)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    QList<unsigned long> values;
    // The length counts 32-bit units, so one call reads up to 4096 items.
    const bool ok = XGetWindowProperty(display, window, atom(display, name), 0, 4096, False, type,
                                       &actualType, &format, &count, &remaining, &data)
            == Success
        && actualType == type && format == 32;
    if (ok) {
        // Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit Linux, so a cast to a
        // 32-bit type would read wrong values. The mask removes sign extension: 0xFFFFFFFF may
        // arrive as -1.
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        for (unsigned long i = 0; i < count; ++i)
            values << (items[i] & 0xFFFFFFFFul);
    }
    if (data)
        XFree(data);
    if (present)
        *present = ok;
    return values;
}

QList<Window> children(Display *display, Window window)
{
    Window root = None;
    Window parent = None;
    Window *list = nullptr;
    unsigned int count = 0;
    QList<Window> result;
    if (XQueryTree(display, window, &root, &parent, &list, &count)) {
        for (unsigned int i = 0; i < count; ++i)
            result << list[i];
        if (list)
            XFree(list);
    }
    return result;
}

// Looks at top-level windows and their direct children, because a reparenting window manager moves
// a client one level down into a frame. It compares the instance name of WM_CLASS, not the class
// name, and returns None without a match.
Window findByClass(Display *display, const char *resourceName)
{
    QList<Window> windows;
    for (const Window top : children(display, DefaultRootWindow(display)))
        windows << top << children(display, top);
    for (const Window window : windows) {
        XClassHint hint = {};
        if (!XGetClassHint(display, window, &hint))
            continue;
        // Compared before the frees, since res_name points into memory they release.
        const bool match = hint.res_name && qstrcmp(hint.res_name, resourceName) == 0;
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (match)
            return window;
    }
    return None;
}

// The window manager keeps this list on the root window, so without one no window counts as
// managed.
bool managed(Display *display, Window window)
{
    return longsProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW)
        .contains(window);
}

} // namespace

// The clients go first, then our connection, then the server. With the server gone before
// XCloseDisplay, Xlib would meet a broken connection, and its default I/O error handler exits the
// process. It also has to cope with a start() that returned early, when some processes never ran.
PrivateDesktop::~PrivateDesktop()
{
    for (QProcess *process : {&m_panelProcess, &m_windowManager}) {
        process->kill();
        process->waitForFinished(2000);
    }
    if (m_display)
        XCloseDisplay(m_display);
    // Asked politely first, so that the server can remove its lock file and socket; killed only if
    // it is still there after two seconds.
    m_server.terminate();
    if (!m_server.waitForFinished(2000)) {
        m_server.kill();
        m_server.waitForFinished(2000);
    }
}

// Returns at the first step that fails and leaves what already runs to the destructor.
QString PrivateDesktop::start(With with)
{
    if (!m_home.isValid())
        return QStringLiteral("no temporary folder");
    const QString runtime = m_home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // The XDG rules want the runtime folder accessible to its owner alone, which is mode 0700.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ExeOwner);

    // -displayfd: the server picks a free display and names it on standard output. -noreset:
    // without it the server drops keyboard changes whenever its last client leaves.
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return QStringLiteral("Xvfb is not installed (package xvfb)");
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                          QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("1024x768x24")});
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    // The number can arrive in pieces, so only the newline shows that it is complete: "1" followed
    // by "2\n" is display 12, not display 1. The state check ends the wait early when the server
    // has died.
    while (!number.contains('\n') && clock.elapsed() < StartTimeoutMs
           && m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(100);
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        return QStringLiteral("Xvfb did not start");
    const QString displayName = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // Starts from the caller's environment so that PATH and the like carry over. It has to be
    // complete before startClient() hands it to a process.
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("DISPLAY"), displayName);
    m_environment.insert(QStringLiteral("HOME"), m_home.path());
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral("cache")));
    // Nothing of the desktop the tests were started from: its session manager, bus or
    // compositor must not see the programs run here.
    for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SESSION_MANAGER",
                             "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"})
        m_environment.remove(QString::fromLatin1(name));

    m_display = XOpenDisplay(displayName.toLatin1().constData());
    if (!m_display)
        return QStringLiteral("cannot connect to ") + displayName;
    if (with == With::ServerOnly)
        return QString();

    QStringList windowManagerArguments = {QStringLiteral("--sm-disable")};
    if (with == With::WindowManagerKeepingStrip) {
        // The file closes at the end of this block, which flushes it before openbox is started and
        // reads it; the arguments keep only the path.
        QFile config(m_home.filePath(QStringLiteral("openbox-strip.xml")));
        if (!config.open(QIODevice::WriteOnly)
            || config.write("<openbox_config xmlns=\"http://openbox.org/3.4/rc\">"
                            "<margins><bottom>30</bottom></margins></openbox_config>\n")
                < 0)
            return QStringLiteral("cannot write the window manager's configuration");
        windowManagerArguments << QStringLiteral("--config-file") << config.fileName();
    }
    if (QString error = startClient(m_windowManager, QStringLiteral("openbox"),
                                    windowManagerArguments);
        !error.isEmpty())
        return error;
    const Window root = DefaultRootWindow(m_display);
    // A launched process does not manage windows yet. This root property is how a window manager
    // announces that it has taken over, so the panel is not started before it.
    if (!waitUntil([&] {
            bool present = false;
            longsProperty(m_display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, &present);
            return present;
        }, StartTimeoutMs))
        return QStringLiteral("openbox did not take over the screen");
    if (with == With::WindowManagerKeepingStrip)
        return QString();

    if (QString error = startClient(m_panelProcess, QStringLiteral("tint2"), {}); !error.isEmpty())
        return error;
    // Settled: managed by openbox, with its flags, and no longer moving.
    QString last;
    // Counts readings equal to the one before. The first compares with an empty string and gives
    // 0, so reaching 3 takes four equal readings in a row; a different one starts again from 0.
    int steady = 0;
    if (!waitUntil([&] {
            m_panel = findByClass(m_display, "tint2");
            if (!m_panel || !panelViewable(m_display, m_panel) || !managed(m_display, m_panel))
                return false;
            const QString now = describePanel(m_display, m_panel);
            steady = now == last ? steady + 1 : 0;
            last = now;
            return steady >= 3;
        }, StartTimeoutMs))
        return QStringLiteral("the tint2 panel did not settle");
    return QString();
}

// Success means only that the program was launched, so start() polls afterwards for its effect on
// the display. m_environment must be filled in before the call.
QString PrivateDesktop::startClient(QProcess &process, const QString &program,
                                    const QStringList &arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return program + QStringLiteral(" is not installed");
    process.setProcessEnvironment(m_environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, arguments);
    if (!process.waitForStarted(StartTimeoutMs))
        return program + QStringLiteral(" did not start");
    return QString();
}

// The condition is tested before the clock, so it runs at least once even with a timeout of 0. The
// thread sleeps between tries and handles no Qt events meanwhile.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done())
            return true;
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(10);
    }
}

// IsViewable requires every ancestor to be mapped too, so a mapped panel inside an unmapped frame
// does not count.
bool panelViewable(Display *display, unsigned long panel)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, panel, &attributes) && attributes.map_state == IsViewable;
}

QString describePanel(Display *display, unsigned long panel)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, panel, &attributes))
        return QStringLiteral("gone");
    Window child = None;
    int x = 0;
    int y = 0;
    // The attributes give a position relative to the parent, which may be a frame; translating the
    // window's own 0,0 gives its place on the screen.
    XTranslateCoordinates(display, panel, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    QStringList state;
    bool hasState = false;
    for (const unsigned long value : longsProperty(display, panel, "_NET_WM_STATE", XA_ATOM,
                                                   &hasState))
        state << atomName(display, value);
    // The order of the atoms in the property means nothing; sorted, equal states give equal text.
    state.sort();
    bool hasDesktop = false;
    const auto desktop = longsProperty(display, panel, "_NET_WM_DESKTOP", XA_CARDINAL, &hasDesktop);
    // A panel on all desktops might read "viewable managed at 0,738 1024x30 state
    // [_NET_WM_STATE_ABOVE] desktop ffffffff". The desktop is in hexadecimal. A missing state
    // property gives [none], an empty one [].
    return QStringLiteral("%1 %2 at %3,%4 %5x%6 state [%7] desktop %8")
        .arg(attributes.map_state == IsViewable ? QStringLiteral("viewable")
                                                : QStringLiteral("unmapped"),
             managed(display, panel) ? QStringLiteral("managed") : QStringLiteral("unmanaged"))
        .arg(x)
        .arg(y)
        .arg(attributes.width)
        .arg(attributes.height)
        .arg(hasState ? state.join(QLatin1Char(' ')) : QStringLiteral("none"))
        .arg(hasDesktop && !desktop.isEmpty() ? QString::number(desktop.front(), 16)
                                              : QStringLiteral("none"));
}

QString KeyboardState::describe() const
{
    QByteArray names = rulesNames;
    // Makes the separators visible, on a copy: evdev, pc105, us and two empty fields become
    // "evdev|pc105|us|||".
    names.replace('\0', '|');
    return QStringLiteral("names %1 group %2 of [%3]")
        .arg(QString::fromLatin1(names))
        .arg(group)
        .arg(groupNames.join(QStringLiteral(", ")));
}

// Three separate sources that need not agree: the property is only text on the root window, while
// the locked group and the group names come from the server's keyboard. A part that cannot be read
// keeps its default.
KeyboardState keyboardState(Display *display)
{
    KeyboardState state;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom(display, "_XKB_RULES_NAMES"),
                           0, 1024, False, XA_STRING, &actualType, &format, &count, &remaining,
                           &data)
            == Success
        && data) {
        // The explicit length matters, since the value has NUL bytes inside and would otherwise
        // end at the first.
        state.rulesNames = QByteArray(reinterpret_cast<const char *>(data), int(count));
    }
    if (data)
        XFree(data);

    XkbStateRec xkbState = {};
    // The locked group alone, without the base and latched groups that also count towards the
    // effective one.
    if (XkbGetState(display, XkbUseCoreKbd, &xkbState) == Success)
        state.group = xkbState.locked_group;
    if (XkbDescPtr keymap = XkbAllocKeyboard()) {
        if (XkbGetControls(display, XkbAllControlsMask, keymap) == Success
            && XkbGetNames(display, XkbGroupNamesMask, keymap) == Success && keymap->names) {
            // num_groups comes from the controls, which is why they are fetched first. An unnamed
            // group still adds an empty string, so that list positions stay equal to group numbers
            // for activeName().
            for (int i = 0; i < keymap->ctrls->num_groups && i < XkbNumKbdGroups; ++i)
                state.groupNames << atomName(display, keymap->names->groups[i]);
        }
        XkbFreeKeyboard(keymap, XkbAllComponentsMask, True);
    }
    return state;
}

// Groups count from 0. XSync waits until the server has handled the request, so a reader on
// another connection already sees the new group.
void lockKeyboardGroup(Display *display, int group)
{
    XkbLockGroup(display, XkbUseCoreKbd, unsigned(group));
    XSync(display, False);
}

// Changes the text only; the keymap the server has loaded stays as it is.
void writeRulesNames(Display *display, const QByteArray &names)
{
    XChangeProperty(display, DefaultRootWindow(display), atom(display, "_XKB_RULES_NAMES"),
                    XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(names.constData()), int(names.size()));
    XSync(display, False);
}

// Xlib wants a place for every result, but only the root coordinates are returned.
QPoint pointerPosition(Display *display)
{
    Window root = None;
    Window child = None;
    int x = -1;
    int y = -1;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY,
                  &mask);
    return QPoint(x, y);
}
