/*
 * Restores a saved keyboard at a moment when the desktop is least likely to override it, and
 * repeats that if it does. handBackKeyboard() blocks its thread throughout: it polls the focus,
 * sleeps for the settling time, restores, then polls the keyboard's state against the saved one.
 * The focus is tied to a process through the pid property on the focused window or its ancestors.
 */
#include "keyboardhandback.h"

#include "x11display.h"
#include "x11keyboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace Platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds FocusPatience{1000};
// The keyboard tools seen answer a focus change within ~20 ms and a keymap load within
// ~150 ms (Xfce's plugin locks its first group then).
constexpr milliseconds FocusSettle{60};
constexpr milliseconds Watch{400};
constexpr milliseconds Poll{10};
constexpr int MaxPutsBack = 3;

// Gives 0 when the property is missing or empty; focusOf() is asked only about pids above 0, so
// that never matches.
long pidOf(Display *display, Window window)
{
    const auto pid = listProperty(display, window, XInternAtom(display, "_NET_WM_PID", False),
                                  XA_CARDINAL);
    return pid && !pid->empty() ? long(pid->front()) : 0;
}

// The window or one of its ancestors (a frame of the window manager has no pid) belongs to
// the process.
bool ofProcess(Display *display, Window window, long program)
{
    const Window root = DefaultRootWindow(display);
    // None and PointerRoot are special focus values, not windows to query. The depth limit bounds
    // the number of round trips to the server.
    for (int depth = 0; window != None && window != PointerRoot && window != root && depth < 16;
         ++depth) {
        if (pidOf(display, window) == program)
            return true;
        Window rootReturn = None;
        Window parent = None;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        window = parent;
    }
    return false;
}

bool focusOf(Display *display, long program)
{
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (ofProcess(display, focus, program))
        return true;
    // The window manager's own idea of the active window counts too: the program is held to have
    // the focus while either of the two names it.
    const auto active = listProperty(display, DefaultRootWindow(display),
                                     XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW);
    return active && !active->empty() && ofProcess(display, Window(active->front()), program);
}

// A keyboard that cannot be read counts as not given back, so it is restored again.
bool given(const std::optional<SavedKeyboard> &current, const SavedKeyboard &saved)
{
    return current && current->sameNames(saved) && current->group == saved.group;
}

} // namespace

void handBackKeyboard(Display *display, const SavedKeyboard &saved, long program)
{
    if (program > 0) {
        const auto patience = Clock::now() + FocusPatience;
        while (focusOf(display, program) && Clock::now() < patience)
            std::this_thread::sleep_for(Poll);
    }
    std::this_thread::sleep_for(FocusSettle);
    restoreKeyboard(display, saved);
    auto watchEnd = Clock::now() + Watch;
    // Each put back starts a new 400 ms watch. With three of them the watching lasts about 1.6 s
    // at most, besides the time the calls take; after the third the loop only waits out its time.
    for (int putsBack = 0; Clock::now() < watchEnd;) {
        std::this_thread::sleep_for(Poll);
        if (given(readKeyboard(display), saved) || putsBack == MaxPutsBack)
            continue;
        restoreKeyboard(display, saved);
        ++putsBack;
        watchEnd = Clock::now() + Watch;
    }
}

} // namespace Platform
