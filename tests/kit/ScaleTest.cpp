// The editor's scales: device pixels and the editor's own pixels map onto
// each other without gaps or overlaps, and drawing keeps its weight.

#include "kit/DrawContext.h"
#include "kit/Scale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using kit::Scale;

int inkedPixels(const kit::OffscreenImage& image, std::uint32_t paper)
{
    int count = 0;
    for (std::uint32_t p : image.pixels()) count += p != paper ? 1 : 0;
    return count;
}

} // namespace

TEST(ScaleTest, EveryDevicePixelBelongsToExactlyOneEditorPixel)
{
    for (int percent : Scale::percents) {
        const Scale scale = Scale::ofPercent(percent);
        // Negative positions too: clicks beside a pop-up.
        for (int device = -300; device < 2000; ++device) {
            const int logical = scale.toLogical(device);
            ASSERT_LE(scale.toDevice(logical), device) << percent << "% at " << device;
            ASSERT_GT(scale.toDevice(logical + 1), device) << percent << "% at " << device;
        }
        EXPECT_EQ(scale.toDevice(633), static_cast<int>(std::lround(633 * percent / 100.0)));
        // An exposed area of device pixels asks for every editor pixel it touches.
        const kit::Rect covering = scale.covering({1, 1, 3, 3});
        EXPECT_LE(scale.toDevice(covering.left), 1);
        EXPECT_GE(scale.toDevice(covering.right), 3);
    }
}

TEST(ScaleTest, FactorsLandOnTheNearestScale)
{
    const std::pair<float, int> cases[] = {
        {1.0f, 100}, {1.1f, 100}, {1.2f, 125}, {1.5f, 150}, {1.75f, 175}, {2.0f, 200}, {2.4f, 250},
        {3.0f, 300}, {4.0f, 300}, {0.5f, 100}, {0.0f, 100}, {-2.0f, 100}, {NAN, 100}, {INFINITY, 100},
    };
    for (const auto& [factor, percent] : cases) EXPECT_EQ(Scale::nearest(factor).percent(), percent) << factor;
    EXPECT_EQ(Scale::ofPercent(130).percent(), 100);
}

TEST(ScaleTest, AtAScaleShapesAndTextAreDrawnThatMuchLarger)
{
    constexpr std::uint32_t paper = 0xff000000u;
    const kit::Colour ink{255, 255, 255};
    struct Shape {
        const char* name;
        void (*draw)(kit::DrawContext&, kit::Colour);
    };
    const Shape shapes[] = {
        {"fill", [](kit::DrawContext& c, kit::Colour ink) { c.fillRect({1, 1, 4, 3}, ink); }},
        {"outline", [](kit::DrawContext& c, kit::Colour ink) { c.frameRect({1, 1, 9, 7}, ink); }},
        {"line", [](kit::DrawContext& c, kit::Colour ink) { c.drawLine({1, 2}, {8, 2}, ink); }},
    };
    for (const Shape& shape : shapes) {
        kit::OffscreenImage unit(20, 20, kit::kBlack);
        kit::OffscreenImage doubled(40, 40, kit::kBlack);
        kit::DrawContext a(unit);
        kit::DrawContext b(doubled, Scale::ofPercent(200));
        shape.draw(a, ink);
        shape.draw(b, ink);
        EXPECT_EQ(inkedPixels(doubled, paper), 4 * inkedPixels(unit, paper)) << shape.name;
        // The same places, two by two.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(doubled.pixel(2 * x + 1, 2 * y), unit.pixel(x, y)) << shape.name;
    }

    // Text comes from the atlas drawn for the scale, not from magnified 9-pixel glyphs.
    kit::OffscreenImage unit(60, 20, kit::kBlack);
    kit::OffscreenImage doubled(120, 40, kit::kBlack);
    kit::DrawContext a(unit);
    kit::DrawContext b(doubled, Scale::ofPercent(200));
    a.drawText("Kestu", {0, 0, 60, 20}, kit::fonts::arial9(), ink);
    b.drawText("Kestu", {0, 0, 60, 20}, kit::fonts::arial9(), ink);
    EXPECT_EQ(kit::fonts::scaled(kit::fonts::arial9(), Scale::ofPercent(200)).pixelSize, 18);
    EXPECT_EQ(kit::fonts::scaled(kit::fonts::arial11(), Scale::ofPercent(150)).pixelSize, 17);
    const int inkedUnit = inkedPixels(unit, paper);
    const int inkedDoubled = inkedPixels(doubled, paper);
    EXPECT_GT(inkedDoubled, 3 * inkedUnit);
    EXPECT_LT(inkedDoubled, 5 * inkedUnit);
    bool blockCopy = true; // a magnified glyph would repeat every pixel two by two
    for (int y = 0; y < 20 && blockCopy; ++y)
        for (int x = 0; x < 60 && blockCopy; ++x)
            blockCopy = doubled.pixel(2 * x, 2 * y) == doubled.pixel(2 * x + 1, 2 * y + 1);
    EXPECT_FALSE(blockCopy);
}
