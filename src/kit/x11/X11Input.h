#pragma once

#include "kit/NativeWindow.h"

#include <X11/Xlib.h>

// Turns X's input encoding into the kit's: button and modifier bits, keys.
namespace kit::x11input {

// The kit's bits for an X state mask (buttons 1 to 3, Shift, Control, Alt).
unsigned stateBits(unsigned xState);

// The kit's bit for X button 1, 2 or 3; 0 for any other button.
unsigned buttonBit(unsigned xButton);

// The key of a key press, with its Latin-1 character when it types one.
KeyEvent keyPress(XKeyEvent& event);

} // namespace kit::x11input
