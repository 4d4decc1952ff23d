#pragma once

#include "fault/FaultMessage.h"
#include "fault/Report.h"

#include <memory>
#include <type_traits>

namespace fault {

namespace detail {
// The guard itself, out of line: the body is reached through a plain function
// pointer, so the compiler can never conclude that the call cannot throw and
// leave it outside the guard's exception tables (a fault there would end the
// process instead of being caught).
bool runGuarded(const char* label, void (*body)(void*), void* context);
} // namespace detail

// Runs body on this thread with hardware faults turned into vstexception::Exception;
// a caught one is reported with label and guarded() returns false.
// Code that runs inside body must be built with -fnon-call-exceptions (kestu_fault
// passes it on to whatever links it), so a faulting instruction can throw.
template <typename Body> bool guarded(const char* label, Body&& body)
{
    using BodyType = std::remove_reference_t<Body>;
    return detail::runGuarded(
        label, [](void* context) { (*static_cast<BodyType*>(context))(); },
        const_cast<void*>(static_cast<const void*>(std::addressof(body))));
}

// Test hook: when set, every guarded operation of the plug-in calls it inside its guarded region.
using FaultInjection = void (*)(const char* label);
void setFaultInjection(FaultInjection hook);
void injectFault(const char* label); // called by guarded operations; does nothing unless a hook is set

} // namespace fault
