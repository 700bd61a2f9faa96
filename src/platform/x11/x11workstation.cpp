#include "x11workstation.h"

#include "keyboardgroups.h"
#include "ownwindowmenu.h"
#include "posix/guardian.h"
#include "restorejournal.h"
#include "sound/soundplayer.h"
#include "x11display.h"
#include "x11docks.h"
#include "x11keyboard.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>

namespace Platform {
namespace {

// Everything on a connection of the program's own, not Qt's: restore() must still work once
// the application object has gone, and the guardian runs the same code on its own connection.
class X11Workstation : public Workstation
{
public:
    explicit X11Workstation(Display *display) : m_display(display)
    {
        m_journal.display = DisplayString(display);
    }

    ~X11Workstation() override
    {
        restore();
        closeQuietDisplay(m_display);
    }

    void playSound(const QString &resourceName) override { m_sound.play(resourceName); }

    void loadKeyboardLayout(const QString &layoutId) override
    {
        const std::string layout = xkbLayoutForWindowsId(layoutId.toStdString());
        if (layout.empty())
            return;
        const auto current = readKeyboard(m_display);
        if (!current)
            return; // no XKB, or no rules names to build a keymap from
        if (!m_journal.keyboard) {
            m_journal.keyboard = current;
            tellGuardian();
        }
        const GroupChoice choice =
            chooseGroupFor(KeyboardGroups::fromLists(current->layout, current->variant), layout);
        if (choice.changed) {
            SavedKeyboard names = *current;
            names.layout = choice.groups.layoutList();
            names.variant = choice.groups.variantList();
            if (!loadKeymap(m_display, names))
                return;
        }
        lockGroup(m_display, choice.group);
    }

    void hideTaskbar() override
    {
        std::vector<SavedDock> docks = findViewableDocks(m_display);
        if (docks.empty())
            return;
        m_journal.docks.insert(m_journal.docks.end(), docks.begin(), docks.end());
        tellGuardian();
        unmapDocks(m_display, docks);
    }

    void showTaskbar() override
    {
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

    void installWindowMenu(QWidget *window, SystemCommandHandler handler) override
    {
        installOwnWindowMenu(window, std::move(handler));
    }

    void restore() override
    {
        showTaskbar();
        if (m_journal.keyboard) {
            restoreKeyboard(m_display, *m_journal.keyboard);
            m_journal.keyboard.reset();
        }
        Guardian::release();
    }

private:
    void tellGuardian()
    {
        Guardian::report(m_journal.nothingToRestore() ? std::string() : encodeJournal(m_journal));
    }

    Display *m_display;
    RestoreJournal m_journal; // what is changed now, as the guardian holds it
    SoundPlayer m_sound;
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
