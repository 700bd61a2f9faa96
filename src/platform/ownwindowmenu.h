#pragma once
// Where the window manager's own window menu cannot be extended, the program brings its own:
// Restore, Minimize, Maximize, Close, a separator and "О программе".

#include "workstation.h"

class QWidget;

namespace Platform {

// Opens the menu on a right-click anywhere in the window outside its edit boxes, on the
// context-menu key, Shift+F10 and Alt+Space. A chosen entry goes to handler, then takes its
// usual effect on the window.
void installOwnWindowMenu(QWidget *window, SystemCommandHandler handler);

// The usual effect of a window-menu command on the window; 1025 and unknown commands have none.
void performSystemCommand(QWidget *window, quint32 command);

} // namespace Platform
