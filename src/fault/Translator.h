#pragma once

#include "platform/FaultRecord.h"

#include <cstdint>

namespace fault {

// Builds a vstexception::Exception from the fault's code, record and registers
// and throws it. Never returns.
[[noreturn]] void translateFault(std::uint32_t code, platform::ExceptionPointers* pointers);

// Makes translateFault the calling thread's translator. It stays installed.
void installTranslator();

} // namespace fault
