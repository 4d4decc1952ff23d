#include "plugin/LibraryPaths.h"

#include "platform/ModulePath.h"

#include <cstring>

char moduleFileName[libraryPathCapacity] = {};
char moduleDirectory[libraryPathCapacity] = {};

void readLibraryPaths()
{
    platform::moduleFileName(moduleFileName, sizeof moduleFileName);
    directoryOf(moduleFileName, moduleDirectory, sizeof moduleDirectory);
}

void directoryOf(const char* path, char* directory, std::size_t size)
{
    if (size == 0)
        return;
    std::size_t length = std::strlen(path);
    for (std::size_t i = length; i > 0; --i) {
        if (path[i - 1] == '/' || path[i - 1] == '\\') {
            length = i - 1;
            break;
        }
    }
    length = length < size ? length : size - 1;
    std::memcpy(directory, path, length);
    directory[length] = '\0';
}
