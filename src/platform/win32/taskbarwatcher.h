#pragma once
// A second process that gives the taskbar back when the program is ended from outside (Task
// Manager's End task, TerminateProcess) or dies in a way no exception filter sees. It is the
// program itself, started with a switch: it waits on the program's process handle and, once
// that ends, shows "Shell_TrayWnd" if the program had hidden it and not shown it again.

#include <windows.h>

namespace Platform::Win32 {

// Starts the watcher of this process, once; later calls do nothing. Without it (the program's
// file unreadable, no processes left) the program runs unwatched, as before.
void startTaskbarWatcher();

// What the watcher does when this process ends: show the taskbar (taken) or nothing.
void setTaskbarTaken(bool taken);

// In a process started as a watcher (its command line carries the switch): waits for the
// watched program to end, gives the taskbar back if needed, and returns true. In any other
// process returns false at once.
bool runAsTaskbarWatcher();

} // namespace Platform::Win32
