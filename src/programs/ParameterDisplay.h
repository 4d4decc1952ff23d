#pragma once

#include <cstddef>

// Host-visible parameter texts. User-interface thread only: formatting goes
// through the C library and, for one index, a string stream.
namespace parameters {

// The host's display buffer holds 8 bytes with the terminator.
constexpr std::size_t displaySize = 8;

// Writes the display text of a parameter whose recorded value is value:
// empty for indices without a display. Never writes more than displaySize
// bytes; a number too long for them is shown in shorter general notation.
void formatDisplay(int index, float value, char* text);

} // namespace parameters
