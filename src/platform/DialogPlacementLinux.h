#pragma once

#include <cstdint>
#include <memory>
#include <sys/types.h>

namespace platform {

// Places a dialog program's window over its owner, as a dialog of the
// system's own would be: once the window of `dialogProcess` is up, it is
// made transient for the owner's top-level window and moved so that it is
// centred over the owner window, keeping its size. The owner is the
// editor's child window inside the host's plug-in window; its top-level is
// the first ancestor that carries WM_STATE, else the one just below the
// root, because window managers honour WM_TRANSIENT_FOR only for a window
// they manage.
//
// Dialog programs cannot be asked to do this themselves (zenity's file
// chooser ignores its --attach option), so it is done from outside while
// the program runs.
class DialogPlacement {
public:
    // Nothing happens for owner 0 or without a display.
    explicit DialogPlacement(std::uintptr_t ownerWindow);
    ~DialogPlacement();
    DialogPlacement(const DialogPlacement&) = delete;
    DialogPlacement& operator=(const DialogPlacement&) = delete;

    // Called while waiting for a dialog program: looks for its window and
    // places it the first time it is seen. Cheap once placed.
    void update(pid_t dialogProcess);

    // The owner's top-level window; the owner itself when it cannot be
    // found; 0 when the owner is not a window id.
    std::uintptr_t ownerTopLevel() const { return topLevel_; }

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
    std::uintptr_t owner_ = 0;
    std::uintptr_t topLevel_ = 0;
    pid_t placedProcess_ = 0;
};

} // namespace platform
