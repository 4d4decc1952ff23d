#include "kit/x11/X11ErrorTrap.h"

#include <atomic>

namespace kit {

namespace {

// Traps are nested per thread (a pop-up's call inside the editor's); Xlib
// calls the handler on the thread that made the failing request.
thread_local X11ErrorTrap* innermostTrap = nullptr;

// The handler that was in place before any trap of ours, for errors that are
// not ours. Two threads with traps at once could otherwise hand our own
// handler back as "previous".
std::atomic<XErrorHandler> hostHandler{nullptr};
std::atomic<XIOErrorHandler> hostIOHandler{nullptr};

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display, End end)
    : display_(display), end_(end), outer_(innermostTrap)
{
    previous_ = XSetErrorHandler(&X11ErrorTrap::handleError);
    if (previous_ != &X11ErrorTrap::handleError)
        hostHandler.store(previous_);
    previousIO_ = XSetIOErrorHandler(&X11ErrorTrap::handleIOError);
    if (previousIO_ != &X11ErrorTrap::handleIOError)
        hostIOHandler.store(previousIO_);
    innermostTrap = this;
}

X11ErrorTrap::~X11ErrorTrap()
{
    if (end_ == End::kSync)
        XSync(display_, False);
    innermostTrap = outer_;
    XErrorHandler restored = previous_;
    if (restored == &X11ErrorTrap::handleError && outer_ == nullptr)
        restored = hostHandler.load();
    XSetErrorHandler(restored);
    XIOErrorHandler restoredIO = previousIO_;
    if (restoredIO == &X11ErrorTrap::handleIOError && outer_ == nullptr)
        restoredIO = hostIOHandler.load();
    XSetIOErrorHandler(restoredIO);
}

X11ErrorTrap* X11ErrorTrap::trapOf(Display* display)
{
    for (X11ErrorTrap* trap = innermostTrap; trap != nullptr; trap = trap->outer_)
        if (trap->display_ == display)
            return trap;
    return nullptr;
}

bool X11ErrorTrap::syncFailed()
{
    XSync(display_, False);
    const bool failed = failed_;
    failed_ = false;
    return failed;
}

int X11ErrorTrap::handleError(Display* display, XErrorEvent* error)
{
    if (X11ErrorTrap* trap = trapOf(display)) {
        trap->failed_ = true;
        trap->errorCode_ = error->error_code;
        return 0;
    }
    // Not our connection: the host decides. When the host never set a
    // handler this is Xlib's default, which is what the host asked for.
    const XErrorHandler host = hostHandler.load();
    if (host != nullptr && host != &X11ErrorTrap::handleError)
        return host(display, error);
    return 0;
}

int X11ErrorTrap::handleIOError(Display* display)
{
    if (X11ErrorTrap* trap = trapOf(display)) {
        trap->failed_ = true;
        return 0; // Xlib goes on to the connection's exit handler
    }
    const XIOErrorHandler host = hostIOHandler.load();
    if (host != nullptr && host != &X11ErrorTrap::handleIOError)
        return host(display);
    return 0;
}

} // namespace kit
