#include "editor/EditorBitmaps.h"

#include "platform/BitmapResources.h"

std::shared_ptr<const kit::Bitmap> loadEditorBitmap(int resourceId, kit::Scale scale)
{
    platform::BitmapPixels decoded = scale.isUnity() ? platform::loadBitmapResource(resourceId)
                                                     : platform::loadScaledBitmapResource(resourceId, scale.percent());
    if (!decoded)
        return nullptr;
    return std::make_shared<const kit::Bitmap>(decoded.width, decoded.height, std::move(decoded.pixels));
}
