#include "platform/BitmapResources.h"
#include "platform/Resources.h"

#include <string>

namespace platform {

// The bitmaps are resources of type "BITMAP" named by their number. Linux
// builds embed them as bitmap files; on Windows the resource compiler keeps
// them without their file header. The decoder reads both forms.
BitmapPixels loadBitmapResource(int id)
{
    const std::string name = std::to_string(id);
    const Resource resource = findResource("BITMAP", name.c_str());
    return decodeBitmap(resource.data, resource.size);
}

} // namespace platform
