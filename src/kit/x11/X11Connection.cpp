#include "kit/x11/X11Connection.h"

#include "kit/x11/X11ErrorTrap.h"

#include <algorithm>

namespace kit {

std::shared_ptr<X11Connection> X11Connection::open()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    return std::shared_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(Display* display) : display_(display)
{
    // Xlib's default reaction to a lost connection is to end the process:
    // the host's, here. Ours only stops talking to the server (with the
    // I/O error handler of X11ErrorTrap, which every call of ours sets).
    XSetIOErrorExitHandler(display_, &X11Connection::connectionLost, this);
}

X11Connection::~X11Connection()
{
    if (!broken_) {
        X11ErrorTrap trap(display_);
        XSync(display_, False);
    }
    X11ErrorTrap trap(display_, X11ErrorTrap::End::kNoSync);
    XCloseDisplay(display_);
}

void X11Connection::connectionLost(Display*, void* connection)
{
    static_cast<X11Connection*>(connection)->broken_ = true;
}

void X11Connection::addTarget(Window window, X11EventTarget& target)
{
    targets_.emplace_back(window, &target);
}

void X11Connection::removeTarget(Window window)
{
    std::erase_if(targets_, [window](const auto& entry) { return entry.first == window; });
}

X11EventTarget* X11Connection::targetOf(Window window) const
{
    const auto found =
        std::find_if(targets_.begin(), targets_.end(), [window](const auto& entry) { return entry.first == window; });
    return found == targets_.end() ? nullptr : found->second;
}

void X11Connection::skipToLastMotion(XEvent& event)
{
    // A drag produces far more motion than an idle call can draw; only the
    // newest position of an unbroken run of motions matters.
    XEvent next;
    while (XEventsQueued(display_, QueuedAlready) > 0) {
        XPeekEvent(display_, &next);
        if (next.type != MotionNotify || next.xmotion.window != event.xmotion.window)
            return;
        XNextEvent(display_, &event);
    }
}

void X11Connection::dispatchPending()
{
    // A bound, so that a listener that keeps causing events cannot hold the
    // host's user-interface thread here.
    for (int budget = 10000; budget > 0; --budget) {
        XEvent event;
        {
            // Only around our reading: the listeners' calls run without a
            // trap, since they may reach into the host (automation), whose
            // own X calls and error handling are none of ours.
            X11ErrorTrap trap(display_, X11ErrorTrap::End::kNoSync);
            if (broken_ || XPending(display_) == 0)
                return;
            XNextEvent(display_, &event);
            if (event.type == MappingNotify) {
                // The keyboard layout changed: key symbols must follow it.
                XRefreshKeyboardMapping(&event.xmapping);
                continue;
            }
            if (event.type == MotionNotify)
                skipToLastMotion(event);
        }
        if (X11EventTarget* target = targetOf(event.xany.window))
            target->handleEvent(event);
    }
}

} // namespace kit
