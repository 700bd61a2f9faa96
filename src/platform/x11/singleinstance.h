#pragma once
// One test per X display: the running instance owns a selection, as window and session managers
// own theirs, and it dies with the instance's connection, so that a killed instance never
// blocks the next start.

namespace Platform {

// True if another instance owns this display's selection; its main window has then been
// brought to the front. Otherwise this process owns the selection from now on. False as well
// when there is no X server to ask.
bool handOverOnX11();

// Names the main window on the selection's window, for a later start to bring to the front;
// None once it has gone: the instance is ending, and a start meanwhile waits for it to end.
void publishMainWindowOnX11(unsigned long window);

} // namespace Platform
