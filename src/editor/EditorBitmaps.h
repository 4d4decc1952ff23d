#pragma once

#include "kit/Bitmap.h"
#include "kit/Scale.h"

#include <memory>

// The editor's bitmap resource of that number drawn for `scale`, or null
// when the library has none (the controls then draw nothing, the background
// stays black). Decoded on each call: the editor keeps only the bitmaps of
// the scale it shows, and only while it is open.
std::shared_ptr<const kit::Bitmap> loadEditorBitmap(int resourceId, kit::Scale scale = {});
