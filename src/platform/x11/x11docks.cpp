#include "x11docks.h"

#include "x11display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

namespace Platform {
namespace {

struct Atoms
{
    Atom clientList;
    Atom windowType;
    Atom dockType;
    Atom state;
    Atom desktop;
    Atom wmState;
    Atom pid;

    explicit Atoms(Display *display)
    {
        char *names[] = {const_cast<char *>("_NET_CLIENT_LIST"),
                         const_cast<char *>("_NET_WM_WINDOW_TYPE"),
                         const_cast<char *>("_NET_WM_WINDOW_TYPE_DOCK"),
                         const_cast<char *>("_NET_WM_STATE"), const_cast<char *>("_NET_WM_DESKTOP"),
                         const_cast<char *>("WM_STATE"), const_cast<char *>("_NET_WM_PID")};
        Atom atoms[7] = {};
        XInternAtoms(display, names, 7, False, atoms);
        clientList = atoms[0];
        windowType = atoms[1];
        dockType = atoms[2];
        state = atoms[3];
        desktop = atoms[4];
        wmState = atoms[5];
        pid = atoms[6];
    }
};

// A 32-bit list property (atoms, windows, cardinals); nothing when the window lacks it.
std::vector<Window> children(Display *display, Window window)
{
    Window root = None;
    Window parent = None;
    Window *list = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &list, &count))
        return {};
    std::vector<Window> result(list, list + count);
    if (list)
        XFree(list);
    return result;
}

Window parentOf(Display *display, Window window)
{
    Window root = None;
    Window parent = None;
    Window *list = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &list, &count))
        return None;
    if (list)
        XFree(list);
    return parent;
}

bool isDock(Display *display, const Atoms &atoms, Window window)
{
    const auto types = listProperty(display, window, atoms.windowType, XA_ATOM);
    return types && std::find(types->begin(), types->end(), atoms.dockType) != types->end();
}

SavedDock::Identity identityOf(Display *display, const Atoms &atoms, Window window)
{
    SavedDock::Identity identity;
    XClassHint hint = {};
    if (XGetClassHint(display, window, &hint)) {
        identity.resourceName = hint.res_name ? hint.res_name : "";
        identity.resourceClass = hint.res_class ? hint.res_class : "";
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    const auto pid = listProperty(display, window, atoms.pid, XA_CARDINAL);
    if (pid && !pid->empty())
        identity.pid = pid->front();
    return identity;
}

// Still the window that was hidden, unmapped as it was left: not gone, not shown again by its
// panel (a panel that restarted has a window of its own by now), and not a window of another
// client that has been given the same id since.
bool stillHidden(Display *display, const Atoms &atoms, const SavedDock &dock)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, dock.window, &attributes)
        || attributes.map_state != IsUnmapped || !isDock(display, atoms, dock.window))
        return false;
    return !dock.identity || *dock.identity == identityOf(display, atoms, dock.window);
}

// Unmapped, but its window manager has not yet noticed and still manages it.
bool stillHeld(Display *display, const Atoms &atoms, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsUnmapped)
        return false;
    const auto state = listProperty(display, window, atoms.wmState, atoms.wmState);
    return state && !state->empty() && state->front() != WithdrawnState;
}

// A dock mapped again before its window manager has let go of it is taken out of its frame
// once more, without its flags and at the frame's corner. openbox can take a good tenth of a
// second to let go while keyboard changes keep it busy, so it gets up to half a second.
void waitUntilReleased(Display *display, const Atoms &atoms, const std::vector<SavedDock> &docks)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(500);
    for (;;) {
        const bool held = std::any_of(docks.begin(), docks.end(), [&](const SavedDock &dock) {
            return stillHeld(display, atoms, dock.window);
        });
        if (!held || steady_clock::now() >= deadline)
            return;
        std::this_thread::sleep_for(milliseconds(5));
    }
}

} // namespace

std::vector<SavedDock> findViewableDocks(Display *display)
{
    const Atoms atoms(display);
    const Window root = DefaultRootWindow(display);

    std::vector<Window> candidates;
    if (auto clients = listProperty(display, root, atoms.clientList, XA_WINDOW))
        candidates.assign(clients->begin(), clients->end());
    for (const Window top : children(display, root)) {
        candidates.push_back(top);
        // A reparenting window manager puts each client into a frame of its own.
        const auto inFrame = children(display, top);
        candidates.insert(candidates.end(), inFrame.begin(), inFrame.end());
    }

    std::vector<SavedDock> docks;
    std::vector<Window> seen;
    for (const Window window : candidates) {
        if (std::find(seen.begin(), seen.end(), window) != seen.end())
            continue;
        seen.push_back(window);
        if (!isDock(display, atoms, window))
            continue;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)
            || attributes.map_state != IsViewable)
            continue;
        Window child = None;
        int x = 0;
        int y = 0;
        if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
            continue;
        SavedDock dock;
        dock.window = window;
        dock.x = x - attributes.border_width;
        dock.y = y - attributes.border_width;
        dock.state = listProperty(display, window, atoms.state, XA_ATOM);
        if (const auto desktop = listProperty(display, window, atoms.desktop, XA_CARDINAL);
            desktop && !desktop->empty())
            dock.desktop = desktop->front();
        dock.identity = identityOf(display, atoms, window);
        docks.push_back(dock);
    }
    return docks;
}

bool panelOutsideWindows(Display *display)
{
    if (!findViewableDocks(display).empty())
        return false;
    const Window root = DefaultRootWindow(display);
    const auto area = listProperty(display, root, XInternAtom(display, "_NET_WORKAREA", False),
                                   XA_CARDINAL);
    const auto current = listProperty(
        display, root, XInternAtom(display, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL);
    const std::size_t desktop = current && !current->empty() ? current->front() : 0;
    if (!area || area->size() < 4 * (desktop + 1))
        return false;
    const unsigned long *rect = area->data() + 4 * desktop; // x, y, width, height
    return rect[0] > 0 || rect[1] > 0
        || rect[2] < unsigned(DisplayWidth(display, DefaultScreen(display)))
        || rect[3] < unsigned(DisplayHeight(display, DefaultScreen(display)));
}

void watchForDocks(Display *display, bool watch)
{
    // Another client's window mapped at the top level, or taken in by the window manager
    // (which adds it to its client list); nothing of the windows themselves.
    XSelectInput(display, DefaultRootWindow(display),
                 watch ? SubstructureNotifyMask | PropertyChangeMask : NoEventMask);
    XFlush(display);
}

bool mayHaveMappedDock(Display *display, const XEvent &event)
{
    if (event.type == MapNotify)
        return true;
    return event.type == PropertyNotify
        && event.xproperty.atom == XInternAtom(display, "_NET_CLIENT_LIST", False);
}

void unmapDocks(Display *display, const std::vector<SavedDock> &docks)
{
    for (const SavedDock &dock : docks)
        XUnmapWindow(display, dock.window);
    XSync(display, False);
}

void remapDocks(Display *display, const std::vector<SavedDock> &docks)
{
    const Atoms atoms(display);
    const Window root = DefaultRootWindow(display);
    std::vector<SavedDock> hidden;
    std::copy_if(docks.begin(), docks.end(), std::back_inserter(hidden),
                 [&](const SavedDock &dock) { return stillHidden(display, atoms, dock); });
    waitUntilReleased(display, atoms, hidden);
    for (const SavedDock &dock : hidden) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, dock.window, &attributes)
            || attributes.map_state != IsUnmapped)
            continue; // shown again by its panel meanwhile
        if (dock.state) {
            std::vector<long> values(dock.state->begin(), dock.state->end());
            XChangeProperty(display, dock.window, atoms.state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(values.data()),
                            int(values.size()));
        } else {
            XDeleteProperty(display, dock.window, atoms.state);
        }
        if (dock.desktop) {
            const long value = long(*dock.desktop);
            XChangeProperty(display, dock.window, atoms.desktop, XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char *>(&value), 1);
        }
        // Normally the window manager has given the window back to the root by now; if not,
        // the saved place is put into its parent's coordinates.
        int x = dock.x;
        int y = dock.y;
        const Window parent = parentOf(display, dock.window);
        Window child = None;
        if (parent != None && parent != root)
            XTranslateCoordinates(display, root, parent, dock.x, dock.y, &x, &y, &child);
        XMoveWindow(display, dock.window, x, y);
        XMapWindow(display, dock.window);
    }
    XSync(display, False);
}

} // namespace Platform
