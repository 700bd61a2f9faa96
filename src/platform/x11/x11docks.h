#pragma once
// The taskbar on X11: every EWMH dock window (panels such as tint2).

#include "restorejournal.h"

#include <vector>

typedef struct _XDisplay Display;

namespace Platform {

// The dock windows that can be seen now, each with what mapping it again needs. Looked for
// among the window manager's clients and the root's children one frame level down, so that
// docks nobody manages are found too.
std::vector<SavedDock> findViewableDocks(Display *display);

void unmapDocks(Display *display, const std::vector<SavedDock> &docks);

// Maps each dock again that still exists and is still unmapped, with its saved flags, desktop
// and place written back first: the window manager takes it in anew from those.
void remapDocks(Display *display, const std::vector<SavedDock> &docks);

} // namespace Platform
