#pragma once

#include "kit/Bitmap.h"
#include "kit/Colour.h"
#include "kit/Font.h"
#include "kit/Geometry.h"
#include "kit/OffscreenImage.h"
#include "kit/Scale.h"

#include <string_view>

namespace kit {

enum class TextAlign { kLeft, kCentre, kRight };

// Software drawing into an OffscreenImage. Everything is clipped to the
// clip rectangle (the whole image unless set). Drawing with a colour of
// alpha below 255 blends it over what is there; bitmaps blend per pixel.
//
// Positions are in the editor's own pixels; at a scale above 100 % the
// context draws each of them as scale × scale device pixels of the image:
// rectangles are scaled, bitmaps and images are taken to be drawn for this
// scale already (device pixels), text comes from the font's atlas for it.
class DrawContext {
public:
    explicit DrawContext(OffscreenImage& target, Scale scale = {});

    OffscreenImage& target() { return *target_; }
    Scale scale() const { return scale_; }

    // The clip is always kept inside the image.
    void setClip(const Rect& clip);
    void resetClip();
    const Rect& clip() const { return clip_; }

    // Device-pixel drawing for what must line up with the font's own
    // metrics at this scale (a caret after scaled text).
    void fillDeviceRect(const Rect& device, Colour colour);

    void fillRect(const Rect& r, Colour colour);
    // A one-pixel outline along the inside of the rectangle.
    void frameRect(const Rect& r, Colour colour);
    // A one-pixel line; both end points are drawn.
    void drawLine(Point from, Point to, Colour colour);
    void drawPixel(Point p, Colour colour);

    // Draws the bitmap's pixels from `sourceOffset` onwards into `dest`
    // (no resampling; what lies outside the bitmap is left alone).
    void drawBitmap(const Bitmap& bitmap, const Rect& dest, Point sourceOffset = {});
    // The same with the source offset in the bitmap's own (device) pixels.
    void drawBitmapFromDevice(const Bitmap& bitmap, const Rect& dest, Point deviceOffset);
    // Frame `frame` of a bitmap whose frames of `frameHeight` rows are stacked
    // vertically, its top-left corner at `topLeft`. At a scale a frame is
    // `frameHeight` scaled and rounded device rows high.
    void drawBitmapFrame(const Bitmap& bitmap, int frame, int frameHeight, Point topLeft);
    // The same into `dest`, from `offset` within the frame; nothing of the
    // neighbouring frames shows, whatever the rounding of `dest`.
    void drawBitmapFrame(const Bitmap& bitmap, int frame, int frameHeight, const Rect& dest, Point offset);
    // Copies an offscreen image's pixels (no blending) into `dest`. The
    // image holds device pixels, `sourceOffset` is in device pixels too.
    void drawImage(const OffscreenImage& image, const Rect& dest, Point sourceOffset = {});

    // One line of text in `box`: centred vertically on the font's cell,
    // aligned horizontally as asked. The text may reach outside the box;
    // only the clip rectangle bounds it. Returns the pen's x at the start.
    int drawText(std::string_view text, const Rect& box, const Font& font, Colour colour,
                 TextAlign align = TextAlign::kCentre);
    // Text with its baseline's start at `pen`.
    void drawTextAt(std::string_view text, Point pen, const Font& font, Colour colour);
    // The same with the pen in device pixels and `font` the one for this scale.
    void drawDeviceText(std::string_view text, Point pen, const Font& font, Colour colour);

    // Where drawText puts the baseline and the first pen position.
    static Point textOrigin(std::string_view text, const Rect& box, const Font& font, TextAlign align);

private:
    void blit(const PixelView& source, const Rect& dest, Point sourceOffset, bool blend);
    void blendPixel(std::uint32_t* dst, std::uint32_t src, unsigned coverage);

    OffscreenImage* target_;
    Scale scale_;
    Rect clip_;       // as set, in the editor's pixels
    Rect deviceClip_; // what is drawn: the clip scaled, inside the image
};

} // namespace kit
