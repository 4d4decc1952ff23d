#pragma once

#include <lv2/core/lv2.h>

#include <cstring>

namespace lv2port {

// The data of the host feature with this URI, or null when the host offers none.
inline const void* feature(const LV2_Feature* const* features, const char* uri)
{
    for (; features != nullptr && *features != nullptr; ++features)
        if (std::strcmp((*features)->URI, uri) == 0)
            return (*features)->data;
    return nullptr;
}

} // namespace lv2port
