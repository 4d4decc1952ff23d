#include "kit/NativeWindow.h"

namespace kit {

namespace {

// Null means the system's own; the user-interface thread alone reads and sets it.
WindowFactory installedFactory = nullptr;
DesktopScaleProbe installedProbe = nullptr;

} // namespace

WindowFactory currentWindowFactory() { return installedFactory ? installedFactory : &openSystemWindow; }

void setWindowFactory(WindowFactory factory) { installedFactory = factory; }

DesktopScaleProbe currentDesktopScaleProbe() { return installedProbe ? installedProbe : &systemDesktopScale; }

void setDesktopScaleProbe(DesktopScaleProbe probe) { installedProbe = probe; }

} // namespace kit
