#pragma once
// The program's own connections to the X server, apart from Qt's: they outlive the application
// object, and the guardian process, which has no Qt, uses them the same way.

#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace Platform {

// Opens a connection (an empty name means $DISPLAY) whose protocol errors are ignored: a window
// can vanish between two requests, and nothing the program does to the workstation may end it.
// Nullptr when there is no server.
Display *openQuietDisplay(const std::string &name);
void closeQuietDisplay(Display *display);

// A window's property of 32-bit items (atoms, windows, cardinals) of the given type, each as the
// protocol carries it; none if it is missing or of another type or format.
std::optional<std::vector<unsigned long>> listProperty(Display *display, unsigned long window,
                                                       unsigned long property, unsigned long type);

} // namespace Platform
