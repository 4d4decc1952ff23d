#include "platform/ModulePath.h"

#include "platform/OwnModule.h"

#include <windows.h>

namespace platform {

HMODULE ownModule()
{
    HMODULE module = nullptr;
    // Unchanged reference count: the module stays loaded while its code runs.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&ownModule), &module))
        return nullptr;
    return module;
}

bool moduleFileName(char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return false;
    buffer[0] = '\0';
    const HMODULE module = ownModule();
    if (module == nullptr)
        return false;
    const DWORD capacity = size > MAXDWORD ? MAXDWORD : static_cast<DWORD>(size);
    const DWORD length = GetModuleFileNameA(module, buffer, capacity);
    // A full buffer means a truncated name (older systems leave it unterminated).
    if (length == 0 || length >= capacity) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

} // namespace platform
