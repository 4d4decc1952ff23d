#pragma once

#include <cstddef>

// The table of data embedded into a library at build time. A generated source
// file defines it (see cmake/EmbedResources.cmake); the resource lookup of
// platforms without their own resource section searches it.
namespace platform {

struct EmbeddedResource {
    const char* type;
    const char* name;
    const unsigned char* data;
    std::size_t size;
};

struct EmbeddedResourceTable {
    const EmbeddedResource* entries;
    std::size_t count;
};

// Defined once per linked library by its generated resource table.
EmbeddedResourceTable embeddedResources();

} // namespace platform
