/*
 * Checks the built-in fonts and text drawing without a window, by drawing into an offscreen image
 * and measuring the pixels that changed. The font test covers the glyph tables and widths that the
 * placement tests then rely on. Those compare the pen position with the expected sum, and the
 * measured ink with the box or clip.
 */
#include "kit/DrawContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using kit::DrawContext;
using kit::OffscreenImage;
using kit::Rect;

// A bounding box with right and bottom exclusive. The start values are reversed, so the first
// differing pixel sets all four sides; while pixels is 0 the sides mean nothing.
struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    int pixels = 0;
};

// Where pixels differ from the paper.
Ink inkOf(const OffscreenImage& image, std::uint32_t paper)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == paper) continue;
            ++ink.pixels;
            ink.left = std::min(ink.left, x);
            // One past the pixel, so a single dot at (3, 4) gives left 3, right 4, top 4 and
            // bottom 5.
            ink.right = std::max(ink.right, x + 1);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y + 1);
        }
    return ink;
}

TEST(TextTest, FontsCoverLatin1AndFitTheEditorsBoxes)
{
    for (const kit::Font* font : {&kit::fonts::arial9(), &kit::fonts::arial11()}) {
        for (int c = 32; c < 256; ++c) {
            // Codes 127 to 159 are control characters in Latin-1 and need no glyph.
            if (c >= 127 && c < 160) continue;
            EXPECT_GT(font->glyphs[c].advance, 0) << font->pixelSize << " px, character " << c;
        }
        // glyph() is used here rather than the glyphs table, since it is the lookup that puts in
        // the "?".
        EXPECT_EQ(font->glyph('\x01').advance, font->glyph('?').advance) << "missing characters show as ?";
    }
    const kit::Font& small = kit::fonts::arial9();
    EXPECT_EQ(small.pixelSize, 9);
    EXPECT_LE(small.lineHeight(), 11) << "fits the 11-pixel fields and menus";
    EXPECT_EQ(small.glyph('H').height, 7) << "capital height of Arial at 9 pixels per em";
    EXPECT_GT(kit::fonts::arial11().glyph('H').height, small.glyph('H').height);
    EXPECT_EQ(small.textWidth(""), 0);
    // A width is the plain sum of the advances, with no kerning between letters.
    EXPECT_EQ(small.textWidth("ab"), small.glyph('a').advance + small.glyph('b').advance);
    EXPECT_LT(small.textWidth("iiii"), small.textWidth("WWWW"));
}

TEST(TextTest, CentredTextLiesInsideItsBoxAroundTheCentre)
{
    struct Case {
        std::string text;
        const kit::Font* font;
        Rect box;
    };
    const Case cases[] = {
        {"Default", &kit::fonts::arial9(), {431, 49, 621, 64}},
        {"-24", &kit::fonts::arial9(), {67, 41, 90, 52}},
        {"midilearn", &kit::fonts::arial9(), {502, 109, 550, 121}},
        {"Development: Nerovask", &kit::fonts::arial11(), {176, 137, 456, 239}},
    };
    const std::uint32_t paper = 0xff000000u;
    for (const Case& c : cases) {
        OffscreenImage image(640, 480, kit::kBlack);
        DrawContext context(image);
        const int penX = context.drawText(c.text, c.box, *c.font, kit::kRed);
        const Ink ink = inkOf(image, paper);
        const int width = c.font->textWidth(c.text);
        ASSERT_GT(ink.pixels, 0) << c.text;
        // Half the free width goes to the left, rounded down. A text 41 wide in the first box, 190
        // wide, would start at 431 + 149 / 2 = 505.
        EXPECT_EQ(penX, c.box.left + (c.box.width() - width) / 2) << c.text;
        // One pixel of slack on each side allows for letters whose edge reaches past their
        // advance.
        EXPECT_GE(ink.left, penX - 1) << c.text;
        EXPECT_LE(ink.right, penX + width + 1) << c.text;
        EXPECT_GE(ink.top, c.box.top) << c.text;
        EXPECT_LE(ink.bottom, c.box.bottom) << c.text;
        const double inkCentreY = (ink.top + ink.bottom) / 2.0;
        // The vertical check is looser because ink height depends on the letters: "-24" has no
        // descenders, "Development: Nerovask" has one.
        EXPECT_NEAR(inkCentreY, c.box.top + c.box.height() / 2.0, 2.0) << c.text;
        // Glyph centres are full colour, and anti-aliasing leaves softer edges.
        bool full = false, soft = false;
        for (int y = ink.top; y < ink.bottom; ++y)
            for (int x = ink.left; x < ink.right; ++x) {
                const std::uint32_t p = image.pixel(x, y);
                full = full || p == kit::kRed.pixel();
                soft = soft || (p != paper && p != kit::kRed.pixel());
                // Blending pure red with black leaves green and blue at zero, so any other value
                // means a wrong blend.
                EXPECT_EQ(p & 0xffffu, 0u) << "only shades of red";
            }
        EXPECT_TRUE(full && soft) << c.text;
    }
}

TEST(TextTest, LeftAndRightAlignmentAndClip)
{
    const kit::Font& font = kit::fonts::arial9();
    const Rect box{10, 10, 110, 21};
    EXPECT_EQ(DrawContext::textOrigin("abc", box, font, kit::TextAlign::kLeft).x, 10);
    EXPECT_EQ(DrawContext::textOrigin("abc", box, font, kit::TextAlign::kRight).x, 110 - font.textWidth("abc"));

    OffscreenImage image(200, 40, kit::kBlack);
    DrawContext context(image);
    // The clip ends at x = 40 while the text box goes on to 110, so the text must be cut by the
    // clip and not by its box.
    context.setClip({0, 0, 40, 40});
    context.drawText("a long line of text", box, font, kit::kWhite, kit::TextAlign::kLeft);
    const Ink ink = inkOf(image, 0xff000000u);
    // With no ink at all, right would be -1 and the next check would pass without proving
    // anything.
    EXPECT_GT(ink.pixels, 0);
    EXPECT_LE(ink.right, 40);
}

} // namespace
