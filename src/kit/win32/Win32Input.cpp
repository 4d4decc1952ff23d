/*
 * Translates Windows key and button state into the kit's own bits and keys, using the flags a
 * message carries where it has them and GetKeyState where it does not.
 */
#include "kit/win32/Win32Input.h"

namespace kit::win32 {

unsigned modifiersNow()
{
    unsigned state = 0;
    // GetKeyState sets the high bit of its short result while a key is down, so a held key reads
    // as negative.
    if (GetKeyState(VK_SHIFT) < 0)
        state |= kShift;
    if (GetKeyState(VK_CONTROL) < 0)
        state |= kControl;
    if (GetKeyState(VK_MENU) < 0)
        state |= kAlt;
    return state;
}

unsigned buttonState(WPARAM keyState)
{
    unsigned state = 0;
    if (keyState & MK_LBUTTON)
        state |= kLeftButton;
    if (keyState & MK_MBUTTON)
        state |= kMiddleButton;
    if (keyState & MK_RBUTTON)
        state |= kRightButton;
    if (keyState & MK_SHIFT)
        state |= kShift;
    if (keyState & MK_CONTROL)
        state |= kControl;
    // Mouse messages carry no flag for Alt, so it is asked for separately.
    if (GetKeyState(VK_MENU) < 0)
        state |= kAlt;
    return state;
}

std::optional<Key> keyFor(WPARAM virtualKey)
{
    switch (virtualKey) {
    case VK_DELETE: return Key::kDelete;
    case VK_LEFT: return Key::kLeft;
    case VK_RIGHT: return Key::kRight;
    case VK_HOME: return Key::kHome;
    case VK_END: return Key::kEnd;
    case VK_UP: return Key::kUp;
    case VK_DOWN: return Key::kDown;
    default: return std::nullopt; // Backspace, Return, Escape and Tab come as characters
    }
}

} // namespace kit::win32
