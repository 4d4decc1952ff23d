#include "kit/NativeWindow.h"

namespace kit {

namespace {

// Null means the system's own; the user-interface thread alone reads and sets it.
WindowFactory installedFactory = nullptr;

} // namespace

WindowFactory currentWindowFactory() { return installedFactory ? installedFactory : &openSystemWindow; }

void setWindowFactory(WindowFactory factory) { installedFactory = factory; }

} // namespace kit
