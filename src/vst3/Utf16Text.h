#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vst3 {

// VST 3 passes texts as UTF-16 in fixed arrays. The synth's texts are
// Latin-1, which maps onto the first 256 UTF-16 code units one to one.

// Writes `text` into `out` (capacity code units, terminator included),
// cut to fit.
void toUtf16(const char* text, std::int16_t* out, std::size_t capacity);

// Reads a terminated UTF-16 text of at most `capacity` code units;
// characters beyond Latin-1 become '?'.
std::string fromUtf16(const std::int16_t* text, std::size_t capacity);

// Copies `text` into a char array of `capacity` bytes, cut to fit.
void copyText(const char* text, char* out, std::size_t capacity);

} // namespace vst3
