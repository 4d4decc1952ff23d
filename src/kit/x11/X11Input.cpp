/*
 * Translates X state masks, button numbers and key presses into the kit's own values, keeping no
 * state between calls. A key press is looked up once, then tried as a named key, as a Latin-1
 * symbol and last as the text it produced.
 */
#include "kit/x11/X11Input.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace kit::x11input {

unsigned stateBits(unsigned xState)
{
    unsigned bits = 0;
    if (xState & Button1Mask)
        bits |= kLeftButton;
    if (xState & Button2Mask)
        bits |= kMiddleButton;
    if (xState & Button3Mask)
        bits |= kRightButton;
    if (xState & ShiftMask)
        bits |= kShift;
    if (xState & ControlMask)
        bits |= kControl;
    if (xState & Mod1Mask)
        bits |= kAlt;
    return bits;
}

// X's state mask describes the moment before the event, so a press lacks its own button; X11Window
// adds this bit to it. Zero makes the caller send no mouse event.
unsigned buttonBit(unsigned xButton)
{
    switch (xButton) {
    case Button1: return kLeftButton;
    case Button2: return kMiddleButton;
    case Button3: return kRightButton;
    default: return 0;
    }
}

namespace {

Key namedKey(KeySym symbol)
{
    switch (symbol) {
    case XK_BackSpace: return Key::kBackspace;
    case XK_Delete:
    case XK_KP_Delete: return Key::kDelete;
    case XK_Left:
    case XK_KP_Left: return Key::kLeft;
    case XK_Right:
    case XK_KP_Right: return Key::kRight;
    case XK_Up:
    case XK_KP_Up: return Key::kUp;
    case XK_Down:
    case XK_KP_Down: return Key::kDown;
    case XK_Home:
    case XK_KP_Home: return Key::kHome;
    case XK_End:
    case XK_KP_End: return Key::kEnd;
    case XK_Return:
    case XK_KP_Enter: return Key::kReturn;
    case XK_Escape: return Key::kEscape;
    case XK_Tab:
    case XK_ISO_Left_Tab: return Key::kTab;
    default: return Key::kOther;
    }
}

// Leaves out both control ranges, 0x00 to 0x1f and 0x7f to 0x9f.
bool isPrintableLatin1(unsigned code)
{
    return (code >= 0x20 && code < 0x7f) || (code >= 0xa0 && code <= 0xff);
}

} // namespace

KeyEvent keyPress(XKeyEvent& event)
{
    KeyEvent key;
    key.state = stateBits(event.state);

    char text[8] = {};
    KeySym symbol = NoSymbol;
    // The text is not null-terminated; only length tells how much of it is valid.
    const int length = XLookupString(&event, text, sizeof text, &symbol, nullptr);

    key.key = namedKey(symbol);
    if (key.key != Key::kOther)
        return key;
    // Latin-1 key symbols are their own character codes. Taking the symbol
    // rather than the text keeps Ctrl+C a "c" with Control instead of the
    // control character the text would hold.
    if (isPrintableLatin1(static_cast<unsigned>(symbol))) {
        key.key = Key::kCharacter;
        key.character = static_cast<char>(symbol);
    } else if (length == 1 && isPrintableLatin1(static_cast<unsigned char>(text[0]))) {
        key.key = Key::kCharacter; // the keypad's digits and signs
        // Keypad symbols lie above 0xff, so they fail the test above: keypad 5 is 0xffb5, but its
        // text is "5".
        key.character = text[0];
    }
    // Anything else, such as a lone Shift or a function key, leaves as kOther.
    return key;
}

} // namespace kit::x11input
