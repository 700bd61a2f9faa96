#pragma once
// Keys typed through the X server with XTEST, on a connection of their own; kept apart from the
// Qt code, since Xlib's macros and the program's Time() do not mix with it.

#include <memory>

class XTestKeys
{
public:
    // Nullptr without a display or without XTEST.
    static std::unique_ptr<XTestKeys> open();
    ~XTestKeys();

    void focus(unsigned long window);
    void tapReturn();
    void tapEscape();
    void tapDigit(int digit); // the main keyboard's 1..5

private:
    XTestKeys() = default;
    void tap(unsigned int keycode);

    void *m_display = nullptr;
    unsigned int m_return = 0;
    unsigned int m_escape = 0;
    unsigned int m_digit[5] = {};
};
