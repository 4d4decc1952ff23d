/*
 * Cuts the loaded library's file name at its last separator to get its folder.
 */
#include "platform/ModuleDirectory.h"

#include "platform/ModulePath.h"

namespace platform {

std::string directoryOf(std::string_view fileName)
{
    const auto last = fileName.find_last_of(pathSeparators);
    return std::string(last == std::string_view::npos ? fileName : fileName.substr(0, last));
}

std::string moduleDirectory()
{
    char fileName[2048];
    // A failure leaves the text empty, and the folder with it.
    moduleFileName(fileName, sizeof fileName);
    return directoryOf(fileName);
}

} // namespace platform
