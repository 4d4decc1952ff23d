// Resources on Windows live in the module's own resource section, put there
// by the resource compiler (EmbedResources.cmake writes the script).

#include "platform/Resources.h"

#include "platform/OwnModule.h"

#include <cstdint>
#include <cstring>
#include <windows.h>

namespace platform {
namespace {

// A name or type of digits only is a numbered resource, as the script wrote
// it; "BITMAP" is the system's own bitmap type.
LPCSTR resourceId(const char* text)
{
    if (std::strcmp(text, "BITMAP") == 0)
        return MAKEINTRESOURCEA(2);
    if (text[0] == '\0' || std::strlen(text) > 5)
        return text;
    unsigned number = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return text;
        number = number * 10 + unsigned(*c - '0');
    }
    return number <= 0xFFFF ? MAKEINTRESOURCEA(number) : text;
}

} // namespace

Resource findResource(const char* type, const char* name)
{
    if (type == nullptr || name == nullptr)
        return {};
    const HMODULE module = ownModule();
    if (module == nullptr)
        return {};
    HRSRC found = FindResourceA(module, resourceId(name), resourceId(type));
    if (found == nullptr)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data == nullptr)
        return {};
    return {static_cast<const unsigned char*>(data), size};
}

} // namespace platform
