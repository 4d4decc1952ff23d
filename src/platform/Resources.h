#pragma once

#include <cstddef>

namespace platform {

// A read-only block of data built into the library, found by type and name
// the way the original platform's resource functions find it. The data lives
// as long as the library is loaded.
struct Resource {
    const unsigned char* data = nullptr;
    std::size_t size = 0;

    explicit operator bool() const { return data != nullptr; }
};

// The resource of that type and name in this library, or an empty Resource.
// Type and name compare exactly; on Windows, whose resource section it is,
// without regard to letter case, as the system compares them.
Resource findResource(const char* type, const char* name);

} // namespace platform
