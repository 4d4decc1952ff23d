#pragma once

#include "kit/NativeWindow.h"

#include <optional>
#include <windows.h>

namespace kit::win32 {

// The kit's button and modifier bits from a mouse message's key state.
unsigned buttonState(WPARAM keyState);

// The kit's key for a WM_KEYDOWN virtual key, or nothing for keys that come
// as characters (WM_CHAR) or that the kit does not handle.
std::optional<Key> keyFor(WPARAM virtualKey);

// Shift, Control and Alt as they are held now.
unsigned modifiersNow();

} // namespace kit::win32
