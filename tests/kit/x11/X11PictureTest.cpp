// What the editor's window shows on the server, read back pixel by pixel.
#include "X11Fixture.h"

#include <cstdint>
#include <vector>

namespace kit::testing {
namespace {

// Owns its pixels, while view() only points into them: a view holds as long as the picture lives
// and the vector is not resized. The last value of the view is the stride, counted in pixels and
// not in bytes.
struct Picture {
    std::vector<std::uint32_t> pixels;
    int width;
    int height;
    PixelView view() const { return {pixels.data(), width, height, width}; }
};

// Every pixel differs from its neighbours in all three channels, so a shift,
// a swapped channel or a wrong stride shows. The alpha byte is 0, as the
// kit may leave it.
Picture pattern(int width, int height, unsigned seed)
{
    Picture picture{std::vector<std::uint32_t>(static_cast<std::size_t>(width * height)), width, height};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With seed 0 the pixel at (1, 2) gets red 7 + 6 = 13, green 2 and blue 1 + 10 = 11,
            // that is 0x0d020b. The seed shifts all three channels by the same amount everywhere,
            // so pictures with seeds 0 and 77 differ at each pixel.
            const unsigned red = (x * 7 + y * 3 + seed) & 0xff;
            const unsigned green = (x * y + seed * 5) & 0xff;
            const unsigned blue = (x + y * 5 + seed * 11) & 0xff;
            picture.pixels[static_cast<std::size_t>(y * width + x)] = red << 16 | green << 8 | blue;
        }
    return picture;
}

// One combination of server and parent; the tests run once for each. The name becomes part of the
// test's name.
struct Setting {
    const char* name;
    bool serverHasSharedMemory;
    int parentDepth; // 0: the screen's default (24)
};

// GoogleTest finds this through the namespace of Setting, so it has to stay in the same one.
// Failures then show the name instead of the raw bytes of the struct.
void PrintTo(const Setting& setting, std::ostream* out)
{
    *out << setting.name;
}

class X11PictureTest : public X11Fixture, public ::testing::WithParamInterface<Setting> {
protected:
    // The fixture's own SetUp is not called, as it would start a server and a host with the
    // default options.
    void SetUp() override
    {
        XvfbServer::Options server;
        server.sharedMemory = GetParam().serverHasSharedMemory;
        EmbeddingHost::Options parent;
        parent.depth = GetParam().parentDepth;
        start(server, parent);
    }
};

TEST_P(X11PictureTest, ShowsThePictureAndThenOnlyTheGivenRectangle)
{
    const auto* x11 = dynamic_cast<const X11Window*>(window.get());
    ASSERT_NE(x11, nullptr);
    // Makes sure the way under test is the one in use. A window that fell back to plain requests
    // would show the same pixels, and the shared memory cases would pass without testing it.
    EXPECT_EQ(x11->usesSharedMemory(), GetParam().serverHasSharedMemory);

    const PixelRect whole{0, 0, kWidth, kHeight};
    const Picture first = pattern(kWidth, kHeight, 0);
    window->show(first.view(), whole);
    // No idle call comes between, so the picture has to be on the server when show() returns.
    const PixelDifference shown = comparePixels(first.view(), whole, host->readPixels(windowId(), whole));
    EXPECT_EQ(shown.count, 0) << "first at " << shown.firstX << "," << shown.firstY << std::hex << ": 0x"
                              << shown.actual << " instead of 0x" << shown.expected;

    // Only the rectangle changes; what lies outside it keeps the first picture.
    const Picture second = pattern(kWidth, kHeight, 77);
    // Left, top, right and bottom, the last two exclusive: 150 - 13 = 137 columns and 90 - 21 = 69
    // rows change.
    const PixelRect area{13, 21, 150, 90};
    window->show(second.view(), area);
    Picture expected = first;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            expected.pixels[static_cast<std::size_t>(y * kWidth + x)] =
                second.pixels[static_cast<std::size_t>(y * kWidth + x)];
    const PixelDifference partly = comparePixels(expected.view(), whole, host->readPixels(windowId(), whole));
    EXPECT_EQ(partly.count, 0) << "first at " << partly.firstX << "," << partly.firstY;
}

TEST_P(X11PictureTest, ADeepWindowIsOpaque)
{
    const PixelRect whole{0, 0, kWidth, kHeight};
    const Picture picture = pattern(kWidth, kHeight, 3);
    window->show(picture.view(), whole);
    const std::vector<std::uint32_t> pixels = host->readPixels(windowId(), {0, 0, 8, 8});
    // With no pixels the loop below would pass without checking anything.
    ASSERT_FALSE(pixels.empty());
    // The pattern leaves the top byte 0, which in a window of depth 32 would mean transparent, so
    // the window has to fill it with 0xff. At depth 24 there is no alpha and the byte reads as 0.
    const std::uint32_t alpha = GetParam().parentDepth == 32 ? 0xff000000u : 0u;
    for (std::uint32_t pixel : pixels)
        EXPECT_EQ(pixel & 0xff000000u, alpha);
}

TEST_P(X11PictureTest, RectanglesReachingOutsideTheWindowAreCut)
{
    const PixelRect whole{0, 0, kWidth, kHeight};
    const Picture first = pattern(kWidth, kHeight, 5);
    window->show(first.view(), whole);
    const Picture second = pattern(kWidth, kHeight, 9);
    // A picture smaller than the window and a rectangle beyond both: only
    // their overlap is copied, and nothing is read outside the picture.
    const PixelView corner{second.pixels.data(), 40, 30, kWidth};
    // The rectangle is cut to the picture's 40 by 30 pixels, from (0, 0) on. The stride stays
    // kWidth, since the rows are still those of the wide picture.
    window->show(corner, {-10, -10, 500, 500});
    // Starts at the window's right edge, so no column is left after the cut.
    window->show(second.view(), {kWidth, 0, kWidth + 20, 10});
    // The right edge lies left of the left one, 40 against 50: an empty rectangle that must draw
    // nothing.
    window->show(second.view(), {50, 50, 40, 60});

    Picture expected = first;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            expected.pixels[static_cast<std::size_t>(y * kWidth + x)] =
                second.pixels[static_cast<std::size_t>(y * kWidth + x)];
    EXPECT_EQ(comparePixels(expected.view(), whole, host->readPixels(windowId(), whole)).count, 0);
}

// Both ways of drawing are paired with both parent depths. GoogleTest allows only letters, digits
// and underscores in these names, and each must be unique.
INSTANTIATE_TEST_SUITE_P(Servers, X11PictureTest,
                         ::testing::Values(Setting{"SharedMemory", true, 0}, Setting{"Requests", false, 0},
                                           Setting{"SharedMemoryDeepParent", true, 32},
                                           Setting{"RequestsDeepParent", false, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kit::testing
