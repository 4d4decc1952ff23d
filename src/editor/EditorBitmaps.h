#pragma once

#include "kit/Bitmap.h"

#include <memory>

// The editor's bitmap resource of that number, or null when the library has
// none (the controls then draw nothing, the background stays black).
std::shared_ptr<const kit::Bitmap> loadEditorBitmap(int resourceId);
