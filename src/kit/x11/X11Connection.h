#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <utility>
#include <vector>

namespace kit {

// Something that receives the events of one of our windows.
class X11EventTarget {
public:
    virtual void handleEvent(XEvent& event) = 0;

protected:
    ~X11EventTarget() = default;
};

// The editor's own connection to the X server, shared by its window and its
// pop-ups. Hosts have their own connection and their own main loop; ours is
// never handed to them, and we only ever read the events queued on it, so
// nothing of ours runs inside the host's loop or waits for the server.
class X11Connection {
public:
    // Connects to the server named by DISPLAY; nullptr when there is none
    // or it refuses.
    static std::shared_ptr<X11Connection> open();
    ~X11Connection();

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    Display* display() const { return display_; }
    // The connection died (the server went away): nothing more may be sent.
    bool broken() const { return broken_; }

    // Which of our windows holds the pointer grab (a drag, an open pop-up),
    // so that one window letting go does not end another one's grab.
    Window pointerHolder() const { return pointerHolder_; }
    void setPointerHolder(Window window) { pointerHolder_ = window; }

    void addTarget(Window window, X11EventTarget& target);
    void removeTarget(Window window);

    // Hands every queued event to the window it belongs to. A target may
    // destroy windows (its own included) while it handles an event.
    void dispatchPending();

private:
    explicit X11Connection(Display* display);
    static void connectionLost(Display* display, void* connection);
    X11EventTarget* targetOf(Window window) const;
    void skipToLastMotion(XEvent& event);

    Display* display_;
    bool broken_ = false;
    Window pointerHolder_ = None;
    std::vector<std::pair<Window, X11EventTarget*>> targets_;
};

} // namespace kit
