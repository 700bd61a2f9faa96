/*
 * Turns one key press into a virtual-key code by checks whose order matters: a nonzero native
 * Windows code wins, then Return and Escape, then the X11 position, then the Qt key.
 */
#include "virtualkey.h"

namespace {

// X11 keycodes of the main keyboard's 1..5 (evdev: scan code + 8).
constexpr quint32 X11KeycodeDigit1 = 10;
constexpr quint32 X11KeycodeDigit5 = 14;

} // namespace

quint16 virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode,
                     quint32 nativeVirtualKey, KeySource source)
{
    if (source == KeySource::Windows && nativeVirtualKey != 0)
        return quint16(nativeVirtualKey);

    // Comes before the X11 block, which would return 0 for these keys' keycodes.
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        return VirtualKey::Return;
    if (qtKey == Qt::Key_Escape)
        return VirtualKey::Escape;

    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Keypad presses and events without a scan code fall through to the Qt key.
    if (source == KeySource::X11 && nativeScanCode != 0 && !keypad) {
        if (nativeScanCode >= X11KeycodeDigit1 && nativeScanCode <= X11KeycodeDigit5)
            return quint16(VirtualKey::Digit1 + (nativeScanCode - X11KeycodeDigit1));
        return 0;
    }
    if (qtKey >= Qt::Key_1 && qtKey <= Qt::Key_5)
        return quint16((keypad ? VirtualKey::Numpad1 : VirtualKey::Digit1) + (qtKey - Qt::Key_1));
    return 0;
}
