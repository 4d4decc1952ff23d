#pragma once

#include <cstddef>

// Process-wide full path and folder of the plug-in library file, shared by
// every instance; refreshed when an instance is constructed.
constexpr std::size_t libraryPathCapacity = 2048;
extern char moduleFileName[libraryPathCapacity];
extern char moduleDirectory[libraryPathCapacity];

void readLibraryPaths();
