#include "x11docks.h"

#include "x11display.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

// The replies of a round, read in the order asked; a window gone meanwhile answers with an
// error, which reads as nothing.
std::vector<Window> childrenIn(xcb_connection_t *connection, xcb_query_tree_cookie_t asked)
{
    std::vector<Window> result;
    xcb_generic_error_t *error = nullptr;
    if (xcb_query_tree_reply_t *reply = xcb_query_tree_reply(connection, asked, &error)) {
        const xcb_window_t *list = xcb_query_tree_children(reply);
        result.assign(list, list + xcb_query_tree_children_length(reply));
        std::free(reply);
    }
    std::free(error);
    return result;
}

// A property of 32-bit items of the given type (windows, atoms, cardinals), as listProperty()
// reads it.
std::vector<Window> itemsIn(xcb_connection_t *connection, xcb_get_property_cookie_t asked, xcb_atom_t type)
{
    std::vector<Window> result;
    xcb_generic_error_t *error = nullptr;
    if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, asked, &error)) {
        if (reply->type == type && reply->format == 32) {
            const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            result.assign(values, values + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    std::free(error);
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
    xcb_connection_t *connection = XGetXCBConnection(display);

    // Asked in three rounds, each request of a round sent before the first reply is read: the
    // window manager's clients and the root's children, the children of each of those (a
    // reparenting window manager puts each client into a frame of its own), and the type of
    // every window found. A look costs three round trips to the server, not two for each window.
    const auto clientsAsked = xcb_get_property(connection, 0, xcb_window_t(root), xcb_atom_t(atoms.clientList),
                                               XCB_ATOM_WINDOW, 0, 4096);
    const auto rootAsked = xcb_query_tree(connection, xcb_window_t(root));
    std::vector<Window> candidates = itemsIn(connection, clientsAsked, XCB_ATOM_WINDOW);
    const std::vector<Window> tops = childrenIn(connection, rootAsked);
    std::vector<xcb_query_tree_cookie_t> framesAsked;
    for (const Window top : tops)
        framesAsked.push_back(xcb_query_tree(connection, xcb_window_t(top)));
    for (std::size_t i = 0; i < tops.size(); ++i) {
        candidates.push_back(tops[i]);
        const std::vector<Window> inFrame = childrenIn(connection, framesAsked[i]);
        candidates.insert(candidates.end(), inFrame.begin(), inFrame.end());
    }

    std::vector<Window> seen;
    std::vector<xcb_get_property_cookie_t> typesAsked;
    for (const Window window : candidates) {
        if (std::find(seen.begin(), seen.end(), window) != seen.end())
            continue;
        seen.push_back(window);
        typesAsked.push_back(xcb_get_property(connection, 0, xcb_window_t(window), xcb_atom_t(atoms.windowType),
                                              XCB_ATOM_ATOM, 0, 4096));
    }

    std::vector<SavedDock> docks;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const std::vector<Window> types = itemsIn(connection, typesAsked[i], XCB_ATOM_ATOM);
        if (std::find(types.begin(), types.end(), atoms.dockType) == types.end())
            continue;
        const Window window = seen[i];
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

bool panelOutsideWindows(Display *display, bool docksJustHidden)
{
    if (!docksJustHidden && !findViewableDocks(display).empty())
        return false;
    char *names[] = {const_cast<char *>("_NET_WORKAREA"), const_cast<char *>("_NET_CURRENT_DESKTOP")};
    Atom atoms[2] = {};
    XInternAtoms(display, names, 2, False, atoms);
    xcb_connection_t *connection = XGetXCBConnection(display);
    const xcb_window_t root = xcb_window_t(DefaultRootWindow(display));
    const auto areaAsked = xcb_get_property(connection, 0, root, xcb_atom_t(atoms[0]), XCB_ATOM_CARDINAL, 0, 4096);
    const auto currentAsked = xcb_get_property(connection, 0, root, xcb_atom_t(atoms[1]), XCB_ATOM_CARDINAL, 0, 1);
    const std::vector<Window> area = itemsIn(connection, areaAsked, XCB_ATOM_CARDINAL);
    const std::vector<Window> current = itemsIn(connection, currentAsked, XCB_ATOM_CARDINAL);
    const std::size_t desktop = !current.empty() ? current.front() : 0;
    if (area.size() < 4 * (desktop + 1))
        return false;
    const Window *rect = area.data() + 4 * desktop; // x, y, width, height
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
