#include "core/LibraryPaths.h"

#include "platform/ModuleDirectory.h"
#include "platform/ModulePath.h"

#include <algorithm>
#include <cstring>

char moduleFileName[libraryPathCapacity] = {};
char moduleDirectory[libraryPathCapacity] = {};

void readLibraryPaths()
{
    platform::moduleFileName(moduleFileName, sizeof moduleFileName);
    const std::string folder = platform::directoryOf(moduleFileName);
    const std::size_t length = std::min(folder.size(), sizeof moduleDirectory - 1);
    std::memcpy(moduleDirectory, folder.data(), length);
    moduleDirectory[length] = '\0';
}
