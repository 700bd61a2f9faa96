#include "singleinstance.h"

#include "x11display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace Platform {
namespace {

// The connection that holds the selection, open for as long as the process runs.
Display *holder = nullptr;
Window selectionWindow = None;
// Asked for with the selection's name: a round trip while the window is being put up would
// wait behind everything the server has to do for it.
Atom windowName = None;

Atom atom(Display *display, const char *name)
{
    return XInternAtom(display, name, False);
}

Window mainWindowOf(Display *display, Window owner)
{
    const auto window = listProperty(display, owner, atom(display, "_QIRNWOSK_WINDOW"), XA_WINDOW);
    return window && window->size() == 1 ? Window(window->front()) : None;
}

bool windowManagerActivates(Display *display)
{
    const auto supported =
        listProperty(display, DefaultRootWindow(display), atom(display, "_NET_SUPPORTED"), XA_ATOM);
    const Atom active = atom(display, "_NET_ACTIVE_WINDOW");
    return supported && std::find(supported->begin(), supported->end(), active) != supported->end();
}

// As a pager asks it, so that the window manager also restores a minimised window and does
// not take the request for a program stealing the focus.
void bringToFront(Display *display, Window window)
{
    if (windowManagerActivates(display)) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // from a pager
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    } else {
        XMapRaised(display, window);
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    XSync(display, False);
}

// Owns the selection if nobody does; true if this process holds it now.
bool claim(Display *display, Atom selection)
{
    if (XGetSelectionOwner(display, selection) != None)
        return false;
    // Never mapped: it only carries the selection and the main window's name.
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, CopyFromParent,
                                        InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    if (XGetSelectionOwner(display, selection) == window) {
        selectionWindow = window;
        return true;
    }
    XDestroyWindow(display, window); // another start was quicker
    return false;
}

} // namespace

bool handOverOnX11()
{
    Display *display = openQuietDisplay(std::string());
    if (!display)
        return false;
    std::string selectionName = "_QIRNWOSK_S" + std::to_string(DefaultScreen(display));
    char *names[] = {selectionName.data(), const_cast<char *>("_QIRNWOSK_WINDOW")};
    Atom atoms[2] = {};
    XInternAtoms(display, names, 2, False, atoms);
    const Atom selection = atoms[0];
    // An instance without a window is putting it up, or ending: its window gone, it gives the
    // workstation back (a second or two at most) before it lets go of the selection. A start
    // then is a first start, and must not end.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (claim(display, selection)) {
            holder = display;
            windowName = atoms[1];
            return false;
        }
        const Window owner = XGetSelectionOwner(display, selection);
        const Window window = mainWindowOf(display, owner);
        if (window != None) {
            bringToFront(display, window);
            // A window closed just then is no running test.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (XGetSelectionOwner(display, selection) == owner && mainWindowOf(display, owner) == window)
                break;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    closeQuietDisplay(display);
    return true;
}

void publishMainWindowOnX11(unsigned long window)
{
    if (!holder)
        return;
    if (window == None) {
        XDeleteProperty(holder, selectionWindow, windowName);
    } else {
        const unsigned long value = window;
        XChangeProperty(holder, selectionWindow, windowName, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&value), 1);
    }
    XFlush(holder);
}

} // namespace Platform
