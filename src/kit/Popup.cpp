/*
 * Supplies a pop-up's default reactions: input is ignored, exposure requests a redraw, and losing
 * the focus sets the closed flag.
 */
#include "kit/Popup.h"

namespace kit {

void Popup::mouseDown(int, int, unsigned) {}
void Popup::mouseUp(int, int, unsigned) {}
void Popup::mouseMoved(int, int, unsigned) {}
void Popup::wheel(int, int, float, unsigned) {}
bool Popup::keyDown(const KeyEvent&) { return false; }
void Popup::filesDropped(int, int, const std::vector<std::string>&) {}
void Popup::exposed(const PixelRect&) { setDirty(); }
void Popup::focusLost() { close(); }

} // namespace kit
