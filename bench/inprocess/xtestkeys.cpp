/*
 * Types into whichever window has the focus by faking key events in the X server. Keycodes are
 * looked up once in open(), and each tap then sends a press and a release, so focus() has to come
 * first.
 */
#include "xtestkeys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

std::unique_ptr<XTestKeys> XTestKeys::open()
{
    Display *display = XOpenDisplay(nullptr);
    int unused = 0;
    if (!display)
        return nullptr;
    if (!XTestQueryExtension(display, &unused, &unused, &unused, &unused)) {
        XCloseDisplay(display);
        return nullptr;
    }
    std::unique_ptr<XTestKeys> keys(new XTestKeys);
    keys->m_display = display;
    keys->m_return = XKeysymToKeycode(display, XK_Return);
    keys->m_escape = XKeysymToKeycode(display, XK_Escape);
    // Digit keysyms are consecutive: i = 2 stores XK_3's keycode in slot 2, where tapDigit(3)
    // finds it.
    for (int i = 0; i < 5; ++i)
        keys->m_digit[i] = XKeysymToKeycode(display, XK_1 + i);
    return keys;
}

XTestKeys::~XTestKeys()
{
    XCloseDisplay(static_cast<Display *>(m_display));
}

void XTestKeys::focus(unsigned long window)
{
    auto *display = static_cast<Display *>(m_display);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    // Returns only once the server has processed the focus request.
    XSync(display, False);
}

void XTestKeys::tapReturn()
{
    tap(m_return);
}

void XTestKeys::tapEscape()
{
    tap(m_escape);
}

void XTestKeys::tapDigit(int digit)
{
    tap(m_digit[digit - 1]);
}

void XTestKeys::tap(unsigned int keycode)
{
    auto *display = static_cast<Display *>(m_display);
    XTestFakeKeyEvent(display, keycode, True, 0);
    XTestFakeKeyEvent(display, keycode, False, 0);
    // Unflushed, both events could wait in Xlib's output buffer and go out late.
    XFlush(display);
}
