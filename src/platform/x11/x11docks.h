#pragma once
// The taskbar on X11: every EWMH dock window (panels such as tint2).

#include "restorejournal.h"

#include <vector>

typedef struct _XDisplay Display;
typedef union _XEvent XEvent;

namespace Platform {

// The dock windows that can be seen now, each with what mapping it again needs. Looked for
// among the window manager's clients and the root's children one frame level down, so that
// docks nobody manages are found too.
std::vector<SavedDock> findViewableDocks(Display *display);

// The window manager keeps part of the screen out of the work area (a strut) while no dock can
// be seen: a panel drawn by the compositor, which the program cannot hide. docksJustHidden: the
// caller has just hidden every dock it could see, so none is looked for again.
bool panelOutsideWindows(Display *display, bool docksJustHidden = false);

void unmapDocks(Display *display, const std::vector<SavedDock> &docks);

// Docks that come back while they are to stay hidden (a panel reloading, restarted, or a new
// one): the root's events on this connection tell of windows being mapped, or are turned off.
void watchForDocks(Display *display, bool watch);
// True if an event of that watch may mean a dock was mapped.
bool mayHaveMappedDock(Display *display, const XEvent &event);

// Maps each dock again that is still the same dock (its type and identity) and still unmapped,
// with its saved flags, desktop and place written back first: the window manager takes it in
// anew from those. Any other window that has the id now is left alone.
void remapDocks(Display *display, const std::vector<SavedDock> &docks);

} // namespace Platform
