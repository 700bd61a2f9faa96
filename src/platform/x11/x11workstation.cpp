#include "x11workstation.h"

#include "firstframe.h"
#include "gnome/shelloverview.h"
#include "keyboardgroups.h"
#include "keyboardhandback.h"
#include "keyboardhold.h"
#include "ownwindowmenu.h"
#include "posix/guardian.h"
#include "restorejournal.h"
#include "shellkeyboardgrab.h"
#include "sound/soundplayer.h"
#include "x11display.h"
#include "x11docks.h"
#include "x11keyboard.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <utility>
#include <unistd.h>

namespace Platform {
namespace {

// Everything on a connection of the program's own, not Qt's: restore() must still work once
// the application object has gone, and the guardian runs the same code on its own connection.
class X11Workstation : public Workstation
{
public:
    explicit X11Workstation(Display *display)
        : m_display(display),
          m_hold({[this] { return programActive(); }, [this] { return wantedLayoutInForce(); },
                  [this] { putWantedLayout(); }}),
          m_shellGrab([this] { closeWindow(); })
    {
        m_journal.display = DisplayString(display);
        const Window windowManager = windowManagerCheck(display);
        m_windowManager = windowManager != None;
        // Under a Wayland compositor XWayland takes its group from the compositor at every
        // modifier change, and its rules names are its defaults, whatever the compositor's keymap.
        // XWayland 23 names itself by an extension; before it, the session tells (the program
        // is an X client of a Wayland session).
        int opcode = 0;
        int event = 0;
        int error = 0;
        m_xwayland = XQueryExtension(display, "XWAYLAND", &opcode, &event, &error)
            || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        const bool gnomeShell = windowManagerName(display, windowManager) == "GNOME Shell";
        m_shellHoldsGroup = m_xwayland || gnomeShell;
        // XWayland's grabs hold nothing of the compositor's.
        m_shellTakesKeys = gnomeShell && !m_xwayland;
        m_overviewShut = gnomeShell && m_xwayland;
        watchKeyboard();
        watchConnection();
    }

    ~X11Workstation() override
    {
        restore();
        m_events.reset();
        closeQuietDisplay(m_display);
    }

    void playSound(const QString &resourceName) override
    {
        // The start sound is decoded and its stream set up once the window is on the screen;
        // a later sound asked for meanwhile replaces it, as a sound cuts the one playing.
        if (m_firstFrame.out()) {
            m_sound.play(resourceName);
            return;
        }
        if (std::exchange(m_soundAfterFirstFrame, resourceName).isEmpty())
            m_firstFrame.run([this] { m_sound.play(std::exchange(m_soundAfterFirstFrame, QString())); });
    }

    void loadKeyboardLayout(const QString &layoutId) override
    {
        const std::string layout = xkbLayoutForWindowsId(layoutId.toStdString());
        if (layout.empty())
            return;
        if (!m_journal.keyboard) {
            // The operator's, as it is before the program's window takes the focus.
            m_journal.keyboard = readKeyboard(m_display);
            if (!m_journal.keyboard)
                return; // no XKB, or no rules names to build a keymap from
            tellGuardian();
        }
        m_wantedLayout = layout;
        m_hold.want();
    }

    void hideTaskbar() override
    {
        // Watched from before the first look, so that no dock mapped meanwhile is missed.
        m_keepDocksHidden = true;
        watchForDocks(m_display, true);
        hideViewableDocks();
        if (m_shellTakesKeys)
            m_shellGrab.hold(true);
        if (m_overviewShut) {
            m_shellOverview.hold(true);
            m_firstFrame.run([this] { m_shellOverview.watch(); });
        }
    }

    void showTaskbar() override
    {
        if (m_keepDocksHidden) {
            m_keepDocksHidden = false;
            watchForDocks(m_display, false);
            m_recheck.stop();
        }
        m_shellGrab.hold(false);
        m_shellOverview.hold(false);
        if (m_journal.docks.empty())
            return;
        remapDocks(m_display, m_journal.docks);
        m_journal.docks.clear();
        tellGuardian();
    }

    void moveMouseTo(quint16 x, quint16 y) override
    {
        XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, x, y);
        XSync(m_display, False); // there once this returns, for whoever looks next
    }

    void showMainWindow(QWidget *window) override
    {
        // Only where nothing was hidden: right after a dock is hidden the work area may still
        // leave out its strip. Once the taskbar is hidden no dock is left to be seen.
        if (m_journal.docks.empty() && panelOutsideWindows(m_display, m_keepDocksHidden))
            window->showFullScreen();
        else
            window->showMaximized();
        m_shellGrab.setWindow(window);
        m_firstFrame.watch(window);
    }

    void installWindowMenu(QWidget *window, SystemCommandHandler handler) override
    {
        m_window = window;
        m_commandHandler = handler;
        installOwnWindowMenu(window, std::move(handler));
        m_shellGrab.setWindow(window);
    }

    void restore() override
    {
        m_firstFrame.cancel();
        m_wantedLayout.clear();
        m_hold.release();
        showTaskbar();
        if (m_journal.keyboard) {
            // The program's windows are gone once Qt's requests to destroy them are sent.
            if (const auto *x11 = qGuiApp
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
                x11 && x11->display())
                XFlush(x11->display());
            handBackKeyboard(m_display, *m_journal.keyboard, long(getpid()));
            m_journal.keyboard.reset();
        }
        Guardian::release();
    }

private:
    // As the window menu's Close.
    void closeWindow()
    {
        const QPointer<QWidget> window = m_window;
        if (m_commandHandler)
            m_commandHandler(ScClose);
        if (window)
            performSystemCommand(window, ScClose);
    }

    bool programActive() const
    {
        // Without a window manager no window is made active, and nothing keeps groups per
        // window either.
        return !m_windowManager || QGuiApplication::applicationState() == Qt::ApplicationActive;
    }

    bool wantedLayoutInForce() const
    {
        const auto current = readKeyboard(m_display);
        if (!current || m_wantedLayout.empty())
            return true; // nothing that could be put
        const GroupChoice choice = choiceFor(*current);
        return !choice.changed && choice.group == current->group && !(m_xwayland && !m_ownKeymap);
    }

    GroupChoice choiceFor(const SavedKeyboard &current) const
    {
        const auto groups = KeyboardGroups::fromLists(current.layout, current.variant);
        // GNOME Shell locks its own group back within milliseconds of any other lock, and
        // keeps no watch on the keymap (XWayland takes the compositor's group the same way):
        // the layout is brought to the group it holds.
        return m_shellHoldsGroup ? chooseLayoutAtGroup(groups, m_wantedLayout, current.group)
                                 : chooseGroupsFor(groups, m_wantedLayout);
    }

    void putWantedLayout()
    {
        const auto current = readKeyboard(m_display);
        if (!current || m_wantedLayout.empty() || !m_journal.keyboard)
            return;
        const GroupChoice choice = choiceFor(*current);
        if (choice.changed || (m_xwayland && !m_ownKeymap)) {
            // The operator's keymap is whole until ours is loaded over it: saved only then, it
            // is more than the names can rebuild (remaps made since it was compiled).
            SavedKeyboard &saved = *m_journal.keyboard;
            if (saved.keymap.empty() && current->sameNames(saved)) {
                saved.keymap = readKeymap(m_display);
                if (!saved.keymap.empty())
                    tellGuardian();
            }
            SavedKeyboard names = *current;
            names.layout = choice.groups.layoutList();
            names.variant = choice.groups.variantList();
            if (!loadKeymap(m_display, names))
                return;
            m_ownKeymap = true;
        }
        lockGroup(m_display, choice.group);
    }

    // The window a running window manager names itself on; None without one.
    static Window windowManagerCheck(Display *display)
    {
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        const auto window = listProperty(display, DefaultRootWindow(display), check, XA_WINDOW);
        return window && !window->empty() ? Window(window->front()) : None;
    }

    static std::string windowManagerName(Display *display, Window check)
    {
        if (check == None)
            return {};
        char *names[] = {const_cast<char *>("_NET_WM_NAME"), const_cast<char *>("UTF8_STRING")};
        Atom atoms[2] = {None, None};
        XInternAtoms(display, names, 2, False, atoms);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        std::string name;
        if (XGetWindowProperty(display, check, atoms[0], 0, 64, False, atoms[1], &type, &format,
                               &count, &after, &data)
                == Success
            && data && format == 8)
            name.assign(reinterpret_cast<const char *>(data), count);
        if (data)
            XFree(data);
        return name;
    }

    // Group locks and keymap loads by anyone come in as XKB events on this connection.
    void watchKeyboard()
    {
        int opcode = 0;
        int error = 0;
        int major = XkbMajorVersion;
        int minor = XkbMinorVersion;
        if (!XkbQueryExtension(m_display, &opcode, &m_xkbEvent, &error, &major, &minor)) {
            m_xkbEvent = -1;
            return;
        }
        XkbSelectEvents(m_display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbMapNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbMapNotifyMask);
        XkbSelectEventDetails(m_display, XkbUseCoreKbd, XkbStateNotify, XkbGroupLockMask,
                              XkbGroupLockMask);
        XFlush(m_display);
        if (qGuiApp)
            QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &m_recheck,
                             [this] { m_hold.activationChanged(); });
    }

    // The connection's events are read in the event loop: when its socket has data, and before
    // the loop sleeps, for those Xlib read into its queue during other requests.
    void watchConnection()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher)
            return;
        m_events = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display),
                                                     QSocketNotifier::Read);
        QObject::connect(m_events.get(), &QSocketNotifier::activated, m_events.get(),
                         [this] { takeEvents(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_events.get(),
                         [this] {
                             if (XEventsQueued(m_display, QueuedAlready) > 0)
                                 takeEvents();
                         });
        // The window manager may finish taking a new dock in (and map it) after the last
        // event that told of it: one more look a little later.
        m_recheck.setSingleShot(true);
        m_recheck.setInterval(100);
        QObject::connect(&m_recheck, &QTimer::timeout, m_events.get(), [this] {
            if (m_keepDocksHidden)
                hideViewableDocks();
        });
    }

    // A group switched by the layout key: the server acting on a key, not a program's request.
    static bool switchedAtTheKeyboard(const XEvent &event)
    {
        const auto &xkb = reinterpret_cast<const XkbEvent &>(event);
        return xkb.any.xkb_type == XkbStateNotify && xkb.state.keycode != 0 && xkb.state.req_major == 0;
    }

    void takeEvents()
    {
        bool dock = false;
        bool keyboard = false;
        bool layoutKey = false;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (m_xkbEvent >= 0 && event.type == m_xkbEvent) {
                keyboard = true;
                layoutKey = layoutKey || switchedAtTheKeyboard(event);
            } else {
                dock = dock || mayHaveMappedDock(m_display, event);
            }
        }
        if (layoutKey)
            m_hold.switchedAtTheKeyboard();
        else if (keyboard)
            m_hold.keyboardChanged();
        if (!dock || !m_keepDocksHidden)
            return;
        // At the start the mapping of the program's own window is such an event: the look waits
        // until that window has been painted, not the other way round.
        if (!m_firstFrame.out()) {
            if (!std::exchange(m_docksAfterFirstFrame, true))
                m_firstFrame.run([this] {
                    m_docksAfterFirstFrame = false;
                    if (m_keepDocksHidden) {
                        hideViewableDocks();
                        m_recheck.start();
                    }
                });
            return;
        }
        hideViewableDocks();
        m_recheck.start();
    }

    // Every dock that can be seen now, whether still there from the start or mapped since,
    // journaled before it is hidden.
    void hideViewableDocks()
    {
        const std::vector<SavedDock> docks = findViewableDocks(m_display);
        if (docks.empty())
            return;
        for (const SavedDock &dock : docks) {
            const auto saved = std::find_if(
                m_journal.docks.begin(), m_journal.docks.end(),
                [&](const SavedDock &other) { return other.window == dock.window; });
            // A dock that mapped itself again keeps the place and flags saved when it was
            // settled; a window of another client under the same id is another dock.
            if (saved == m_journal.docks.end())
                m_journal.docks.push_back(dock);
            else if (!(saved->identity == dock.identity))
                *saved = dock;
        }
        tellGuardian();
        unmapDocks(m_display, docks);
    }

    void tellGuardian()
    {
        Guardian::report(m_journal.nothingToRestore() ? std::string() : encodeJournal(m_journal));
    }

    Display *m_display;
    RestoreJournal m_journal; // what is changed now, as the guardian holds it
    bool m_windowManager = false;
    bool m_shellHoldsGroup = false; // GNOME Shell, XWayland: the locked group is kept for us
    bool m_shellTakesKeys = false; // GNOME Shell on Xorg: its shortcuts come before any window
    bool m_overviewShut = false; // GNOME Shell on Wayland: the Super key reaches the shell
    bool m_xwayland = false;
    bool m_ownKeymap = false; // a keymap the program loaded is in force, its names true
    int m_xkbEvent = -1; // the XKB extension's event type; -1 without it
    std::string m_wantedLayout; // the XKB layout the program asked for last, while it holds
    KeyboardHold m_hold;
    bool m_keepDocksHidden = false; // from hideTaskbar() to showTaskbar()
    QTimer m_recheck;
    std::unique_ptr<QSocketNotifier> m_events; // after m_recheck: its connections go first
    SoundPlayer m_sound;
    QPointer<QWidget> m_window;
    SystemCommandHandler m_commandHandler;
    ShellKeyboardGrab m_shellGrab;
    ShellOverview m_shellOverview;
    FirstFrame m_firstFrame; // after m_sound: ended first, with the actions that use it
    QString m_soundAfterFirstFrame;
    bool m_docksAfterFirstFrame = false;
};

} // namespace

std::unique_ptr<Workstation> createX11Workstation()
{
    // The offscreen platform can answer for X11 too (it may render through GLX): only xcb is
    // the desktop the operator sees.
    const bool onXcb = qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb");
    const auto *x11 =
        onXcb ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = nullptr;
    if (x11) {
        // The server Qt talks to, whether $DISPLAY or -display named it.
        display = openQuietDisplay(x11->display() ? DisplayString(x11->display())
                                                  : qgetenv("DISPLAY").toStdString());
    }
    if (!display) {
        // Not on X11 (Wayland, offscreen): nothing will be changed, nothing needs guarding.
        Guardian::release();
        return nullptr;
    }
    return std::make_unique<X11Workstation>(display);
}

} // namespace Platform
