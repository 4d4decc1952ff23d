#include "platform/BitmapResources.h"
#include "platform/Resources.h"

#include <string>

namespace platform {

// The bitmaps are BITMAP resources of the module, numbered; the resource
// compiler keeps them without their file header, a form the decoder reads.
BitmapPixels loadBitmapResource(int id)
{
    const std::string name = std::to_string(id);
    const Resource resource = findResource("BITMAP", name.c_str());
    return decodeBitmap(resource.data, resource.size);
}

} // namespace platform
