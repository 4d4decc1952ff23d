#pragma once

#include "kit/Geometry.h"
#include "kit/NativeWindow.h"

#include <cstdint>
#include <vector>

namespace kit {

// An immutable picture of 0xAARRGGBB pixels, rows top to bottom. Controls
// with several looks keep their frames stacked vertically in one bitmap.
// Where the pixels come from (an embedded resource, a generator) is not the
// bitmap's business.
class Bitmap {
public:
    // Fewer pixels than width × height are padded with transparent ones, more
    // are cut off, so a bitmap's size is always what it says.
    Bitmap(int width, int height, std::vector<std::uint32_t> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }
    std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    Rect bounds() const { return {0, 0, width_, height_}; }

    PixelView view() const { return {pixels_.data(), width_, height_, width_}; }

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

} // namespace kit
