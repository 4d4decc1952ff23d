#include "platform/ModulePath.h"

#include <cstring>
#include <dlfcn.h>

namespace platform {

bool moduleFileName(char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return false;
    buffer[0] = '\0';
    Dl_info info{};
    // Any symbol of this library names it; the function itself is the handiest.
    if (dladdr(reinterpret_cast<void*>(&moduleFileName), &info) == 0 || info.dli_fname == nullptr)
        return false;
    std::strncpy(buffer, info.dli_fname, size - 1);
    buffer[size - 1] = '\0';
    return true;
}

} // namespace platform
