#pragma once
// The operator's keyboard given back at the end. Desktops keep a keyboard group per window and
// put a window's own group back when it gets the focus, and some reset the group after every
// keymap load: given back while the program still has the focus, or left alone right after,
// the operator's group would be replaced. Plain C++: the guardian gives it back the same way.

#include "restorejournal.h"

typedef struct _XDisplay Display;

namespace Platform {

// Waits (a second at most) until no window of process `program` has the focus (0: none to wait
// for), lets the desktop's keyboard tool take in that focus change, puts the keyboard back,
// then watches it for a moment and puts back again what the desktop changes, a few times at
// most.
void handBackKeyboard(Display *display, const SavedKeyboard &saved, long program);

} // namespace Platform
