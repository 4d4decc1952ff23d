#pragma once

#include "vst3/Vst3Interfaces.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vst3 {

// Reads a host's stream to its end, at most `limit` bytes; false when the
// stream fails or holds more than that.
bool readStream(v3_bstream** stream, std::vector<std::uint8_t>& bytes, std::size_t limit);

// Writes all of `data`; false when the stream takes less.
bool writeStream(v3_bstream** stream, const void* data, std::size_t size);

} // namespace vst3
