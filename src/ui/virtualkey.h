#pragma once
// The program's key handling speaks Windows virtual-key codes. This maps a key press to the
// code of the keys it acts on, whatever the windowing system.

#include <QtCore/qnamespace.h>

enum class KeySource {
    X11,     // the native scan code is an X11 keycode
    Windows, // the native virtual key is the Windows code itself
    Other,   // nothing native to go by (offscreen, tests): the Qt key and modifiers alone
};

namespace VirtualKey {
constexpr quint16 Return = 13;
constexpr quint16 Escape = 27;
constexpr quint16 Digit1 = 0x31; // the main keyboard's 1; 2..5 follow
constexpr quint16 Numpad1 = 0x61;
} // namespace VirtualKey

// The main keyboard's digits 1 to 5 give 0x31..0x35 whatever the modifiers and the keyboard
// layout (on X11 they are read from the key's position, since Shift+1 types "!"); the keypad's
// digits give the keypad codes; Return and the keypad's Enter give 13, Esc 27; every other key 0.
quint16 virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode,
                     quint32 nativeVirtualKey, KeySource source);
