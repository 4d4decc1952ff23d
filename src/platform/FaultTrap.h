#pragma once

#include "platform/FaultRecord.h"

#include <cstdint>

namespace platform {

// Receives a hardware fault on the thread that caused it, in ordinary thread
// context (not inside a signal handler). It must not return: it throws, and
// the exception unwinds from the faulting instruction.
using FaultTranslator = void (*)(std::uint32_t code, ExceptionPointers* pointers);

// Sets the translator of the calling thread. It stays set for the thread's
// life; it only acts while the thread is inside a FaultTrapScope.
void setFaultTranslator(FaultTranslator translator);

// While one of these lives on a thread, hardware faults on that thread go to
// the thread's translator. Faults on any other thread, or outside every scope,
// go to whatever handled them before, unchanged. Scopes nest.
class FaultTrapScope {
public:
    FaultTrapScope();
    ~FaultTrapScope();
    FaultTrapScope(const FaultTrapScope&) = delete;
    FaultTrapScope& operator=(const FaultTrapScope&) = delete;
};

} // namespace platform
