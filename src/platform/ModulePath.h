#pragma once

#include <cstddef>

namespace platform {

// Full path of the library file this code was loaded from, written as a
// NUL-terminated text of at most size - 1 characters. Returns false (and an
// empty text) when the path cannot be found.
bool moduleFileName(char* buffer, std::size_t size);

} // namespace platform
