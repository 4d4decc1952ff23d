#pragma once

#include <cstdint>

namespace platform {

// The top-level window the window manager manages for `window` (the
// editor's child window inside a host's plug-in window): the first
// ancestor, the window itself included, that carries WM_STATE, else the
// ancestor just below the root. Window managers honour a dialog's
// WM_TRANSIENT_FOR only when it names such a window; given one they keep
// the dialog above it and centre it there. Returns `window` unchanged when
// the display cannot be reached or the window is gone, 0 for 0.
std::uintptr_t managedTopLevelOf(std::uintptr_t window);

} // namespace platform
