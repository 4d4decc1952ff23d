#pragma once

#include "vst3/ComFace.h"
#include "vst3/Vst3Interfaces.h"

namespace vst3 {

// Calls `tick` on the user-interface thread while a view is attached, about
// 60 times a second and, on Linux, also whenever the editor's window has
// events waiting: the editor's idle. On Linux the host's run loop (asked of
// the view's frame) runs it; on Windows a timer of the parent window.
class IdleTimer {
public:
    using Tick = void (*)(void* context);

    IdleTimer(Tick tick, void* context) : tick_(tick), context_(context) {}
    ~IdleTimer() { stop(); }
    IdleTimer(const IdleTimer&) = delete;
    IdleTimer& operator=(const IdleTimer&) = delete;

    // False when the host offers no way to run it. `events` is the editor's
    // window system descriptor, or -1.
    bool start(v3_plugin_frame** frame, void* parent, int events);
    void stop();

    void fire() { tick_(context_); }

    static constexpr unsigned intervalMs = 16;

private:
    Tick tick_;
    void* context_;
    bool running_ = false;
#ifdef _WIN32
    void* window_ = nullptr;
#else
    ComFace<v3_timer_handler_cpp, IdleTimer> handlerFace_{};
    ComFace<v3_event_handler_cpp, IdleTimer> eventFace_{};
    v3_run_loop** runLoop_ = nullptr;
    bool watchingEvents_ = false;
#endif
};

} // namespace vst3
