#include "vst3/IdleTimer.h"

#include <windows.h>

namespace vst3 {

namespace {

// The timer's id is the IdleTimer's address, unique on the parent window.
void CALLBACK timerFired(HWND, UINT, UINT_PTR id, DWORD) { reinterpret_cast<IdleTimer*>(id)->fire(); }

} // namespace

bool IdleTimer::start(v3_plugin_frame**, void* parent, int)
{
    stop();
    if (parent == nullptr)
        return false;
    if (SetTimer(static_cast<HWND>(parent), reinterpret_cast<UINT_PTR>(this), intervalMs, timerFired) == 0)
        return false;
    window_ = parent;
    running_ = true;
    return true;
}

void IdleTimer::stop()
{
    if (!running_)
        return;
    KillTimer(static_cast<HWND>(window_), reinterpret_cast<UINT_PTR>(this));
    window_ = nullptr;
    running_ = false;
}

} // namespace vst3
