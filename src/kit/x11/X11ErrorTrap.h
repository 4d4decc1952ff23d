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
//
// The same goes for the connection breaking (the server going away): Xlib's
// default reaction ends the process, so while a trap is set a broken
// connection of ours is only reported back to Xlib, whose per-display exit
// handler (X11Connection's) then marks it broken.
class X11ErrorTrap {
public:
    enum class End { kSync, kNoSync }; // kNoSync: around XCloseDisplay
    explicit X11ErrorTrap(Display* display, End end = End::kSync);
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
    static int handleIOError(Display* display);
    static X11ErrorTrap* trapOf(Display* display);

    Display* display_;
    End end_;
    int errorCode_ = 0;
    bool failed_ = false;
    X11ErrorTrap* outer_ = nullptr;
    XErrorHandler previous_ = nullptr;
    XIOErrorHandler previousIO_ = nullptr;
};

} // namespace kit
