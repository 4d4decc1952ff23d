#include "kit/NativeWindow.h"

// The window system of a build that has none: no editor window can be made,
// and the host keeps its own controls.

namespace kit {

std::unique_ptr<NativeWindow> openSystemWindow(void*, int, int, WindowListener&) { return nullptr; }

float systemDesktopScale(void*) { return 1.0f; }

} // namespace kit
