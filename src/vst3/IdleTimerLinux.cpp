#include "vst3/IdleTimer.h"

namespace vst3 {

namespace {

// The run loop holds our handler for as long as it is registered; the
// handler lives inside the timer, which outlives the registration.
v3_result V3_API handlerQuery(void* self, const v3_tuid iid, void** object)
{
    if (sameIid(iid, v3_funknown_iid) || sameIid(iid, v3_timer_handler_iid)) {
        *object = self;
        return V3_OK;
    }
    *object = nullptr;
    return V3_NO_INTERFACE;
}

std::uint32_t V3_API handlerRef(void*) { return 1; }
std::uint32_t V3_API handlerUnref(void*) { return 1; }

void V3_API handlerTimer(void* self) { ComFace<v3_timer_handler_cpp, IdleTimer>::of(self).fire(); }

const v3_timer_handler_cpp handlerVtable = {
    {handlerQuery, handlerRef, handlerUnref},
    {handlerTimer},
};

v3_result V3_API eventQuery(void* self, const v3_tuid iid, void** object)
{
    if (sameIid(iid, v3_funknown_iid) || sameIid(iid, v3_event_handler_iid)) {
        *object = self;
        return V3_OK;
    }
    *object = nullptr;
    return V3_NO_INTERFACE;
}

// The window system has events: the idle takes them now rather than at the
// next tick, so the editor answers the mouse without a timer's delay.
void V3_API eventsWaiting(void* self, int) { ComFace<v3_event_handler_cpp, IdleTimer>::of(self).fire(); }

const v3_event_handler_cpp eventVtable = {
    {eventQuery, handlerRef, handlerUnref},
    {eventsWaiting},
};

} // namespace

bool IdleTimer::start(v3_plugin_frame** frame, void*, int events)
{
    stop();
    if (frame == nullptr)
        return false;
    v3_run_loop** loop = nullptr;
    if (v3_cpp_obj_query_interface(frame, v3_run_loop_iid, &loop) != V3_OK || loop == nullptr)
        return false;
    handlerFace_ = {&handlerVtable, this};
    auto** handler = reinterpret_cast<v3_timer_handler**>(handlerFace_.asInterface());
    if (methods(loop)->register_timer(loop, handler, intervalMs) != V3_OK) {
        releaseInterface(loop);
        return false;
    }
    runLoop_ = loop;
    running_ = true;
    if (events >= 0) {
        eventFace_ = {&eventVtable, this};
        auto** eventHandler = reinterpret_cast<v3_event_handler**>(eventFace_.asInterface());
        watchingEvents_ = methods(loop)->register_event_handler(loop, eventHandler, events) == V3_OK;
    }
    return true;
}

void IdleTimer::stop()
{
    if (!running_)
        return;
    auto** handler = reinterpret_cast<v3_timer_handler**>(handlerFace_.asInterface());
    methods(runLoop_)->unregister_timer(runLoop_, handler);
    if (watchingEvents_) {
        auto** eventHandler = reinterpret_cast<v3_event_handler**>(eventFace_.asInterface());
        methods(runLoop_)->unregister_event_handler(runLoop_, eventHandler);
        watchingEvents_ = false;
    }
    releaseInterface(runLoop_);
    runLoop_ = nullptr;
    running_ = false;
}

} // namespace vst3
