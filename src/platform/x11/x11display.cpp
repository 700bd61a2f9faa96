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

std::optional<std::vector<unsigned long>> listProperty(Display *display, unsigned long window,
                                                       unsigned long property, unsigned long type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 4096, False, type,
                                          &actualType, &format, &count, &remaining, &data);
    if (status != Success || actualType != type || format != 32) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    // Xlib hands 32-bit items over as longs, sign-extended: 0xFFFFFFFF ("all desktops")
    // would come back as a 64-bit -1.
    const auto *values = reinterpret_cast<const unsigned long *>(data);
    std::vector<unsigned long> list;
    for (unsigned long i = 0; i < count; ++i)
        list.push_back(values[i] & 0xFFFFFFFFul);
    XFree(data);
    return list;
}

} // namespace Platform
