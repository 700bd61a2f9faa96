#include "x11display.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <array>

namespace Platform {
namespace {

// Xlib's error handler is one for the whole process and Qt has its own in it: errors on other
// connections go on to that one.
std::array<Display *, 4> quietDisplays{};
XErrorHandler previousHandler = nullptr;

int quietErrorHandler(Display *display, XErrorEvent *event)
{
    if (std::find(quietDisplays.begin(), quietDisplays.end(), display) != quietDisplays.end())
        return 0;
    return previousHandler ? previousHandler(display, event) : 0;
}

} // namespace

Display *openQuietDisplay(const std::string &name)
{
    const auto slot = std::find(quietDisplays.begin(), quietDisplays.end(), nullptr);
    if (slot == quietDisplays.end())
        return nullptr;
    Display *display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display)
        return nullptr;
    *slot = display;
    const XErrorHandler current = XSetErrorHandler(quietErrorHandler);
    if (current != quietErrorHandler)
        previousHandler = current;
    return display;
}

void closeQuietDisplay(Display *display)
{
    if (!display)
        return;
    XCloseDisplay(display);
    std::replace(quietDisplays.begin(), quietDisplays.end(), display, static_cast<Display *>(nullptr));
}

} // namespace Platform
