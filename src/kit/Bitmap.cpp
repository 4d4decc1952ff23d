/*
 * Builds a bitmap whose pixel count matches its size, taking negative dimensions as zero.
 */
#include "kit/Bitmap.h"

#include <algorithm>

namespace kit {

Bitmap::Bitmap(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(std::move(pixels))
{
    // Widened before multiplying, so the product is not computed in int.
    pixels_.resize(static_cast<std::size_t>(width_) * height_, 0u);
}

} // namespace kit
