#pragma once

#include <cstddef>

// Process-wide full path and folder of the plug-in library file, shared by
// every instance; refreshed when an instance is constructed.
constexpr std::size_t libraryPathCapacity = 2048;
extern char moduleFileName[libraryPathCapacity];
extern char moduleDirectory[libraryPathCapacity];

void readLibraryPaths();

// The folder part of a path: everything before the last separator, or the
// whole text when there is none.
void directoryOf(const char* path, char* directory, std::size_t size);
