/*
 * Scans the embedded table from the start; the first entry matching both type and name wins, and
 * the result points at the table's data rather than a copy.
 */
#include "platform/EmbeddedResources.h"
#include "platform/Resources.h"

#include <cstring>

namespace platform {

Resource findResource(const char* type, const char* name)
{
    if (type == nullptr || name == nullptr)
        return {};
    const EmbeddedResourceTable table = embeddedResources();
    for (std::size_t i = 0; i < table.count; ++i) {
        const EmbeddedResource& entry = table.entries[i];
        if (std::strcmp(entry.type, type) == 0 && std::strcmp(entry.name, name) == 0)
            return {entry.data, entry.size};
    }
    return {};
}

} // namespace platform
