/*
 * Draws bitmaps, frames, rectangles, lines and images into small offscreen pictures and checks
 * single pixels afterwards. The paper colour marks what must stay untouched, and the numbered
 * bitmap writes its own coordinates into each pixel, so a wrong offset shows up as a wrong number.
 * No window or event loop is involved: a context draws straight into the image it was made for,
 * and the image can be read at once.
 */
#include "kit/DrawContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using kit::Colour;
using kit::DrawContext;
using kit::OffscreenImage;
using kit::Rect;

constexpr std::uint32_t kPaper = 0xff101010u;

// A 4 × 6 bitmap whose pixel (x, y) is 0xff0000yx (hex digits).
kit::Bitmap numbered()
{
    std::vector<std::uint32_t> pixels;
    // Rows go in top to bottom, x running fastest, so pixel (3, 5) holds 5 << 4 | 3 = 0x53.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) pixels.push_back(0xff000000u | static_cast<std::uint32_t>(y << 4 | x));
    return kit::Bitmap(4, 6, std::move(pixels));
}

TEST(DrawContextTest, BitmapBlitsTakeTheSourceOffsetAndStayInsideDestinationClipAndSource)
{
    struct Case {
        const char* name;
        Rect dest;
        kit::Point offset;
        Rect clip;
        // expected picture pixel at (x, y) -> source pixel or paper
        std::vector<std::pair<kit::Point, std::uint32_t>> probes;
    };
    const Rect all{0, 0, 10, 10};
    // The expected source pixel is the probe minus the destination's top left plus the offset. In
    // "offset", (3, 3) - (2, 2) + (1, 3) = (2, 4), hence 0x42. In "partly outside the picture",
    // (0, 0) - (-2, -3) = (2, 3), hence 0x32: cutting off the hidden part must also advance the
    // source.
    const Case cases[] = {
        {"whole", {2, 2, 6, 8}, {0, 0}, all, {{{2, 2}, 0xff000000u}, {{5, 7}, 0xff000053u}, {{6, 2}, kPaper}}},
        {"offset", {2, 2, 4, 4}, {1, 3}, all, {{{2, 2}, 0xff000031u}, {{3, 3}, 0xff000042u}, {{4, 4}, kPaper}}},
        {"destination beyond the source", {0, 0, 8, 8}, {2, 4}, all,
         {{{1, 1}, 0xff000053u}, {{2, 0}, kPaper}, {{0, 2}, kPaper}}},
        {"clipped", {0, 0, 4, 6}, {0, 0}, {1, 1, 3, 3}, {{{0, 0}, kPaper}, {{1, 1}, 0xff000011u}, {{3, 3}, kPaper}}},
        {"partly outside the picture", {-2, -3, 2, 3}, {0, 0}, all, {{{0, 0}, 0xff000032u}, {{1, 2}, 0xff000053u}}},
    };
    const kit::Bitmap bitmap = numbered();
    for (const Case& c : cases) {
        OffscreenImage image(10, 10, Colour::fromPixel(kPaper));
        DrawContext context(image);
        context.setClip(c.clip);
        context.drawBitmap(bitmap, c.dest, c.offset);
        for (const auto& [p, expected] : c.probes)
            EXPECT_EQ(image.pixel(p.x, p.y), expected) << c.name << " at " << p.x << "," << p.y;
    }
}

TEST(DrawContextTest, FrameBlitPicksTheFramesRows)
{
    OffscreenImage image(10, 10, Colour::fromPixel(kPaper));
    DrawContext context(image);
    context.drawBitmapFrame(numbered(), 2, 2, {5, 5}); // rows 4 and 5
    EXPECT_EQ(image.pixel(5, 5), 0xff000040u);
    // Column 8 - 5 = 3 and the frame's second row, 2 * 2 + 1 = 5, give 0x53.
    EXPECT_EQ(image.pixel(8, 6), 0xff000053u);
    EXPECT_EQ(image.pixel(5, 7), kPaper);
}

TEST(DrawContextTest, TranslucentPixelsBlendAndTransparentOnesLeaveThePicture)
{
    OffscreenImage image(3, 1, kit::kBlack);
    DrawContext context(image);
    const kit::Bitmap bitmap(3, 1, {0x80ff0000u, 0x00ffffffu, 0xff00ff00u});
    context.drawBitmap(bitmap, {0, 0, 3, 1});
    // Red 255 at alpha 0x80 over black gives 128, or 0x80. The mask leaves the resulting alpha out
    // of the check.
    EXPECT_EQ(image.pixel(0, 0) & 0xffffffu, 0x800000u);
    EXPECT_EQ(image.pixel(1, 0), 0xff000000u);
    EXPECT_EQ(image.pixel(2, 0), 0xff00ff00u);

    context.fillRect({0, 0, 3, 1}, Colour{0, 0, 255, 64});
    // Pixel 1 is still black because the transparent source pixel left it alone, so blue 255 at
    // alpha 64 gives exactly 64.
    EXPECT_EQ(image.pixel(1, 0) & 0xffu, 64u);
}

TEST(DrawContextTest, RectanglesAndLines)
{
    OffscreenImage image(12, 12, Colour::fromPixel(kPaper));
    DrawContext context(image);
    context.fillRect({1, 1, 4, 3}, kit::kRed);
    context.frameRect({5, 5, 10, 9}, kit::kWhite);
    context.drawLine({0, 11}, {11, 11}, kit::kBlue);
    context.drawLine({11, 0}, {8, 3}, kit::kBlue);

    auto at = [&](int x, int y) { return image.pixel(x, y); };
    EXPECT_EQ(at(1, 1), kit::kRed.pixel());
    EXPECT_EQ(at(3, 2), kit::kRed.pixel());
    EXPECT_EQ(at(4, 2), kPaper) << "right edge is outside";
    EXPECT_EQ(at(1, 3), kPaper) << "bottom edge is outside";
    // Right and bottom are exclusive, so the outline of {5, 5, 10, 9} has its last column at 9 and
    // its last row at 8.
    for (auto p : {std::pair{5, 5}, {9, 5}, {5, 8}, {9, 8}, {7, 5}, {5, 7}}) EXPECT_EQ(at(p.first, p.second), 0xffffffffu);
    EXPECT_EQ(at(7, 7), kPaper) << "a frame is only the outline";
    EXPECT_EQ(at(0, 11), kit::kBlue.pixel());
    EXPECT_EQ(at(11, 11), kit::kBlue.pixel()) << "both ends are drawn";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(at(11 - i, i), kit::kBlue.pixel());

    context.setClip({0, 0, 6, 6});
    context.fillRect({0, 0, 12, 12}, kit::kBlack);
    EXPECT_EQ(at(5, 5), 0xff000000u);
    EXPECT_EQ(at(6, 6), kPaper);
    // A new clip replaces the 6 by 6 one instead of being cut down by it; the picture's bounds are
    // the remaining limit.
    context.setClip({-5, -5, 100, 100});
    EXPECT_EQ(context.clip(), (Rect{0, 0, 12, 12})) << "the clip stays inside the picture";
}

TEST(DrawContextTest, OffscreenImagesCopyWithoutBlending)
{
    OffscreenImage cache(2, 2, Colour{1, 2, 3, 0});
    OffscreenImage image(4, 4, Colour::fromPixel(kPaper));
    DrawContext context(image);
    context.drawImage(cache, {1, 1, 3, 3});
    // The cache has alpha 0, so blending would have left the paper; the copy carries over all four
    // channels, alpha included.
    EXPECT_EQ(image.pixel(1, 1), 0x00010203u);
    EXPECT_EQ(image.pixel(3, 3), kPaper);
}

} // namespace
