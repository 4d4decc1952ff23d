#include "platform/BitmapResources.h"
#include "platform/Resources.h"

#include <string>

namespace platform {

// The bitmaps are embedded as bitmap files under type "BITMAP" and their
// number as the name.
BitmapPixels loadBitmapResource(int id)
{
    const std::string name = std::to_string(id);
    const Resource resource = findResource("BITMAP", name.c_str());
    return decodeBitmap(resource.data, resource.size);
}

} // namespace platform
