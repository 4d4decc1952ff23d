#include "kit/DrawContext.h"

#include <algorithm>
#include <cstdlib>

namespace kit {

namespace {

// Mixes src over dst with the given alpha; the alpha byte inside src is not consulted.
std::uint32_t blend(std::uint32_t dst, std::uint32_t src, unsigned alpha)
{
    if (alpha >= 255) return src | 0xff000000u;
    const unsigned inverse = 255 - alpha;
    auto channel = [&](int shift) {
        const unsigned s = (src >> shift) & 0xffu;
        const unsigned d = (dst >> shift) & 0xffu;
        // Adding 127 rounds to nearest: 200 over 100 at alpha 128 gives (25600 + 12700 + 127) /
        // 255 = 150.
        return ((s * alpha + d * inverse + 127) / 255) << shift;
    };
    const unsigned dstAlpha = dst >> 24;
    // An opaque destination stays opaque: at alpha 128 this is 128 + 127 = 255.
    const unsigned outAlpha = alpha + (dstAlpha * inverse + 127) / 255;
    return (outAlpha << 24) | channel(16) | channel(8) | channel(0);
}

} // namespace

DrawContext::DrawContext(OffscreenImage& target, Scale scale) : target_(&target), scale_(scale)
{
    resetClip();
}

void DrawContext::setClip(const Rect& clip)
{
    deviceClip_ = scale_.toDevice(clip).intersection(target_->bounds());
    clip_ = scale_.isUnity() ? deviceClip_ : clip;
}

void DrawContext::resetClip()
{
    deviceClip_ = target_->bounds();
    clip_ = scale_.covering(deviceClip_);
}

void DrawContext::blendPixel(std::uint32_t* dst, std::uint32_t src, unsigned coverage)
{
    // Coverage 255 keeps the colour's own alpha; alpha 128 at coverage 128 gives 64.
    const unsigned alpha = ((src >> 24) * coverage + 127) / 255;
    if (alpha == 0) return;
    *dst = blend(*dst, src, alpha);
}

void DrawContext::fillRect(const Rect& r, Colour colour) { fillDeviceRect(scale_.toDevice(r), colour); }

void DrawContext::fillDeviceRect(const Rect& r, Colour colour)
{
    if (colour.isTransparent()) return;
    const Rect area = r.intersection(deviceClip_);
    if (area.isEmpty()) return;
    const std::uint32_t pixel = colour.pixel();
    for (int y = area.top; y < area.bottom; ++y) {
        std::uint32_t* row = target_->row(y);
        for (int x = area.left; x < area.right; ++x) {
            if (colour.alpha == 255)
                row[x] = pixel;
            else
                blendPixel(row + x, pixel, 255);
        }
    }
}

void DrawContext::frameRect(const Rect& r, Colour colour)
{
    if (r.isEmpty()) return;
    fillRect({r.left, r.top, r.right, r.top + 1}, colour);
    if (r.height() > 1) fillRect({r.left, r.bottom - 1, r.right, r.bottom}, colour);
    // The sides leave out the top and bottom rows, so a translucent colour is not blended twice at
    // the corners. The width and height tests prevent the same for one-pixel rectangles.
    fillRect({r.left, r.top + 1, r.left + 1, r.bottom - 1}, colour);
    if (r.width() > 1) fillRect({r.right - 1, r.top + 1, r.right, r.bottom - 1}, colour);
}

void DrawContext::drawPixel(Point p, Colour colour)
{
    if (!scale_.isUnity()) {
        fillRect(Rect::fromSize(p.x, p.y, 1, 1), colour);
        return;
    }
    if (!deviceClip_.contains(p) || colour.isTransparent()) return;
    blendPixel(target_->row(p.y) + p.x, colour.pixel(), 255);
}

void DrawContext::drawLine(Point logicalFrom, Point logicalTo, Colour colour)
{
    // Bresenham over device pixels, with a square pen as wide as one of the
    // editor's pixels: a line keeps its weight at every scale.
    const Point from = scale_.toDevice(logicalFrom);
    const Point to = scale_.toDevice(logicalTo);
    const int pen = std::max(1, scale_.toDevice(1));
    auto plot = [&](Point p) {
        if (pen == 1) {
            if (deviceClip_.contains(p) && !colour.isTransparent())
                blendPixel(target_->row(p.y) + p.x, colour.pixel(), 255);
        } else {
            fillDeviceRect(Rect::fromSize(p.x, p.y, pen, pen), colour);
        }
    };
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    Point p = from;
    for (;;) {
        plot(p);
        if (p == to) break;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            p.x += sx;
        }
        if (twice <= dx) {
            error += dx;
            p.y += sy;
        }
    }
}

void DrawContext::blit(const PixelView& source, const Rect& dest, Point sourceOffset, bool blendPixels)
{
    // The part of `dest` that has source pixels behind it and lies in the clip.
    const Rect sourceArea{dest.left - sourceOffset.x, dest.top - sourceOffset.y,
                          dest.left - sourceOffset.x + source.width, dest.top - sourceOffset.y + source.height};
    const Rect area = dest.intersection(deviceClip_).intersection(sourceArea);
    if (area.isEmpty()) return;
    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* src =
            source.pixels + static_cast<std::ptrdiff_t>(y - sourceArea.top) * source.stride - sourceArea.left;
        std::uint32_t* dst = target_->row(y);
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t pixel = src[x];
            if (!blendPixels || (pixel >> 24) == 255)
                dst[x] = pixel;
            else if ((pixel >> 24) != 0)
                dst[x] = blend(dst[x], pixel, pixel >> 24);
        }
    }
}

void DrawContext::drawBitmap(const Bitmap& bitmap, const Rect& dest, Point sourceOffset)
{
    blit(bitmap.view(), scale_.toDevice(dest), scale_.toDevice(sourceOffset), true);
}

void DrawContext::drawBitmapFromDevice(const Bitmap& bitmap, const Rect& dest, Point deviceOffset)
{
    blit(bitmap.view(), scale_.toDevice(dest), deviceOffset, true);
}

void DrawContext::drawBitmapFrame(const Bitmap& bitmap, int frame, int frameHeight, Point topLeft)
{
    const int deviceHeight = scale_.toDevice(frameHeight);
    const Point corner = scale_.toDevice(topLeft);
    blit(bitmap.view(), Rect::fromSize(corner.x, corner.y, bitmap.width(), deviceHeight), {0, frame * deviceHeight},
         true);
}

void DrawContext::drawBitmapFrame(const Bitmap& bitmap, int frame, int frameHeight, const Rect& dest, Point offset)
{
    const int deviceHeight = scale_.toDevice(frameHeight);
    const Point deviceOffset = scale_.toDevice(offset);
    Rect area = scale_.toDevice(dest);
    area.bottom = std::min(area.bottom, area.top + deviceHeight - deviceOffset.y);
    blit(bitmap.view(), area, {deviceOffset.x, deviceOffset.y + frame * deviceHeight}, true);
}

void DrawContext::drawImage(const OffscreenImage& image, const Rect& dest, Point sourceOffset)
{
    blit(image.view(), scale_.toDevice(dest), sourceOffset, false);
}

Point DrawContext::textOrigin(std::string_view text, const Rect& box, const Font& font, TextAlign align)
{
    // The font's cell (ascent + descent) is centred in the box.
    const int baseline = box.top + (box.height() - font.lineHeight()) / 2 + font.ascent;
    int x = box.left;
    if (align != TextAlign::kLeft) {
        const int width = font.textWidth(text);
        // Text wider than the box gets a negative margin: 60 in a box of 40 starts 10 pixels left
        // of it when centred.
        x = align == TextAlign::kCentre ? box.left + (box.width() - width) / 2 : box.right - width;
    }
    return {x, baseline};
}

int DrawContext::drawText(std::string_view text, const Rect& box, const Font& font, Colour colour, TextAlign align)
{
    // Laid out in device pixels with the scaled font's own metrics, so the
    // text sits in its box as it does at 100 %.
    const Font& deviceFont = fonts::scaled(font, scale_);
    const Point origin = textOrigin(text, scale_.toDevice(box), deviceFont, align);
    drawDeviceText(text, origin, deviceFont, colour);
    return scale_.toLogical(origin.x);
}

void DrawContext::drawTextAt(std::string_view text, Point pen, const Font& font, Colour colour)
{
    drawDeviceText(text, scale_.toDevice(pen), fonts::scaled(font, scale_), colour);
}

void DrawContext::drawDeviceText(std::string_view text, Point pen, const Font& font, Colour colour)
{
    if (colour.isTransparent()) return;
    const std::uint32_t pixel = colour.pixel();
    for (char c : text) {
        const Glyph& g = font.glyph(static_cast<unsigned char>(c));
        const int left = pen.x + g.left;
        const int top = pen.y - g.top;
        const Rect area = Rect::fromSize(left, top, g.width, g.height).intersection(deviceClip_);
        for (int y = area.top; y < area.bottom; ++y) {
            const std::uint8_t* coverage = font.coverage + g.offset + static_cast<std::size_t>(y - top) * g.width;
            std::uint32_t* row = target_->row(y);
            for (int x = area.left; x < area.right; ++x) {
                const unsigned amount = coverage[x - left];
                if (amount != 0) blendPixel(row + x, pixel, amount);
            }
        }
        pen.x += g.advance;
    }
}

} // namespace kit
