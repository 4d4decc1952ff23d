/*
 * Decodes a numbered bitmap resource and hands its pixels to a shared, read-only bitmap; a failed
 * decode gives null.
 */
#include "editor/EditorBitmaps.h"

#include "platform/BitmapResources.h"

std::shared_ptr<const kit::Bitmap> loadEditorBitmap(int resourceId)
{
    platform::BitmapPixels decoded = platform::loadBitmapResource(resourceId);
    if (!decoded)
        return nullptr;
    return std::make_shared<const kit::Bitmap>(decoded.width, decoded.height, std::move(decoded.pixels));
}
