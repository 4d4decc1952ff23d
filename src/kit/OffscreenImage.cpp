/*
 * Fills a new picture with one colour; negative sizes become zero and leave no pixels.
 */
#include "kit/OffscreenImage.h"

#include <algorithm>

namespace kit {

OffscreenImage::OffscreenImage(int width, int height, Colour fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * height_, fill.pixel())
{
}

} // namespace kit
