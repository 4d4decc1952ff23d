#pragma once

#include <X11/Xlib.h>

namespace kit {

// Catches the X protocol errors of one display connection while it lives.
//
// Xlib has one error handler for the whole process, and its default one ends
// the process. The editor lives inside a host that has its own connection and
// usually its own handler, so ours is installed only around our own calls and
// the previous one is put back afterwards; errors of any other connection that
// arrive meanwhile are passed on to the host's handler untouched. The trap
// synchronises with the server before it ends, so every error our calls
// caused has arrived while it was listening.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(Display* display);
    ~X11ErrorTrap();

    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has handled everything sent so far, then tells
    // whether any of it failed. Clears the record for the next step.
    bool syncFailed();

    // The last error's code (BadWindow, BadMatch, ...), 0 when none.
    int lastError() const { return errorCode_; }

private:
    static int handleError(Display* display, XErrorEvent* error);

    Display* display_;
    int errorCode_ = 0;
    bool failed_ = false;
    X11ErrorTrap* outer_ = nullptr;
    XErrorHandler previous_ = nullptr;
};

} // namespace kit
