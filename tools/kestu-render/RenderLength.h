#pragma once

// How long a render lasts: the file's length plus the tail, refused when that
// is nothing or more than a WAV file can hold.

#include "CommandLine.h"
#include "EventSchedule.h"

#include <cstdint>

namespace render {

// Throws UsageError with the reason when the render cannot be made.
std::int64_t framesToRender(const EventSchedule& schedule, const Options& options);

} // namespace render
