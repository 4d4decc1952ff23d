#pragma once

#include "kit/Colour.h"
#include "kit/Geometry.h"
#include "kit/NativeWindow.h"

#include <cstdint>
#include <vector>

namespace kit {

// A picture to draw into (through a DrawContext) and to copy from: the
// frame's framebuffer, a pop-up's picture, a control's cached background.
class OffscreenImage {
public:
    OffscreenImage(int width, int height, Colour fill = kBlack);

    int width() const { return width_; }
    int height() const { return height_; }
    Rect bounds() const { return {0, 0, width_, height_}; }

    std::uint32_t pixel(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    std::uint32_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::uint32_t* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

    PixelView view() const { return {pixels_.data(), width_, height_, width_}; }

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

} // namespace kit
