// What the user sees: the knob frame for a value, the LED's two looks, red
// field texts, captions straight on the artwork, and changes that must not
// repaint anything.

#include "EditorFixture.h"

#include "editor/EditorBitmaps.h"

#include <algorithm>
#include <set>

using namespace editortest;

namespace {

constexpr std::uint32_t rgb(std::uint32_t pixel) { return pixel & 0xffffffu; }
constexpr int red(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xff); }
constexpr int green(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xff); }
constexpr int blue(std::uint32_t p) { return static_cast<int>(p & 0xff); }

// The pixels of one frame of a bitmap whose frames are stacked vertically.
std::vector<std::uint32_t> framePixels(const kit::Bitmap& bitmap, int frame, int frameHeight)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            pixels.push_back(rgb(bitmap.pixel(x, frame * frameHeight + y)));
    return pixels;
}

// The largest k with k × frameHeight not above the integer part of
// value × 126 × frameHeight.
int expectedFrame(float value, int frameHeight)
{
    const int offset = static_cast<int>(value * 126.0f * static_cast<float>(frameHeight));
    int k = 0;
    while ((k + 1) * frameHeight <= offset)
        ++k;
    return k;
}

class EditorPixelsTest : public EditorTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openEditor());
        idle();
        background = loadEditorBitmap(layout::backgroundBitmap);
        ASSERT_NE(background, nullptr);
    }

    std::shared_ptr<const kit::Bitmap> background;

    std::uint32_t backgroundAt(int x, int y) const { return rgb(background->pixel(x, y)); }
};

} // namespace

TEST_F(EditorPixelsTest, BeforeAnyChangeTheWindowShowsTheBackgroundAroundTheControls)
{
    // Points on panels and between them that no control covers.
    for (const kit::Point p : {kit::Point{3, 3}, kit::Point{210, 200}, kit::Point{100, 140}, kit::Point{600, 470},
                               kit::Point{500, 350}, kit::Point{630, 120}})
        EXPECT_EQ(rgb(window().pixel(p.x, p.y)), backgroundAt(p.x, p.y)) << p.x << "," << p.y;
}

TEST_F(EditorPixelsTest, AKnobShowsTheFrameItsValueSelects)
{
    const auto knob = loadEditorBitmap(layout::knobBitmap);
    const auto bipolar = loadEditorBitmap(layout::bipolarKnobBitmap);
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(bipolar, nullptr);
    ASSERT_EQ(knob->height(), 127 * 36);
    ASSERT_EQ(bipolar->height(), 127 * 37);

    // Every step of the scale, on it and half-way to the next.
    std::vector<float> values;
    for (int step = 0; step <= 126; ++step) {
        values.push_back(static_cast<float>(step) / 126.0f);
        values.push_back(std::min((static_cast<float>(step) + 0.5f) / 126.0f, 1.0f));
    }
    for (int tag : {parameters::kCutoff, parameters::kOsc1FineTune}) {
        const bool isBipolar = tag == 3;
        const int frameHeight = isBipolar ? 37 : 36;
        std::set<std::vector<std::uint32_t>> looks;
        for (float value : values) {
            SCOPED_TRACE(testing::Message() << "tag " << tag << " value " << value);
            plugin->setParameter(tag, value);
            idle();
            const int k = expectedFrame(value, frameHeight);
            const std::vector<std::uint32_t> shown = pixelsIn(placement(tag).rect);
            EXPECT_EQ(shown, framePixels(isBipolar ? *bipolar : *knob, k, frameHeight));
            looks.insert(shown);
        }
        // Each of the 127 positions looks different.
        EXPECT_EQ(looks.size(), 127u);
    }
    EXPECT_EQ(expectedFrame(0.0f, 36), 0);
    EXPECT_EQ(expectedFrame(1.0f, 36), 126);
    EXPECT_EQ(expectedFrame(0.5f, 37), 63);
}

TEST_F(EditorPixelsTest, AnLedIsDarkAtZeroAndLitOtherwise)
{
    const auto led = loadEditorBitmap(layout::ledBitmap);
    ASSERT_NE(led, nullptr);
    for (float value : {0.0f, 1.0f, 0.0f}) {
        plugin->setParameter(parameters::kOsc2On, value);
        idle();
        EXPECT_EQ(pixelsIn(placement(parameters::kOsc2On).rect), framePixels(*led, value != 0.0f ? 1 : 0, 27)) << value;
    }
    // The lit frame is the redder one.
    auto redness = [](const std::vector<std::uint32_t>& pixels) {
        long sum = 0;
        for (std::uint32_t p : pixels)
            sum += red(p) - (green(p) + blue(p)) / 2;
        return sum;
    };
    EXPECT_GT(redness(framePixels(*led, 1, 27)), redness(framePixels(*led, 0, 27)));
}

TEST_F(EditorPixelsTest, FieldsShowRedTextInABlackBox)
{
    plugin->setParameter(parameters::kOsc2Transpose, 0.5f + 12.0f / 48.0f);
    idle();
    for (const kit::PixelRect box : {placement(parameters::kOsc2Transpose).rect, layout::program::nameField}) {
        int redPixels = 0;
        for (std::uint32_t p : pixelsIn(box)) {
            // Anti-aliased red over black: no green or blue anywhere.
            EXPECT_EQ(green(p), 0);
            EXPECT_EQ(blue(p), 0);
            redPixels += red(p) > 128 ? 1 : 0;
        }
        EXPECT_GT(redPixels, 8);
        // The outline is black too.
        EXPECT_EQ(rgb(window().pixel(box.left, box.top)), 0u);
        EXPECT_EQ(rgb(window().pixel(box.right - 1, box.bottom - 1)), 0u);
    }
}

TEST_F(EditorPixelsTest, CaptionsAreDrawnStraightOntoTheArtwork)
{
    struct Caption {
        kit::PixelRect box;
        bool white;
    };
    // "file" and the MIDI-learn menu's "off" in black, "midilearn" and the
    // parameter menus' entries in white.
    for (const Caption& caption : {Caption{layout::program::fileMenu, false},
                                   Caption{layout::program::midiLearnMenu, false},
                                   Caption{layout::program::midiLearnCaption, true}, Caption{placement(parameters::kOsc1Waveform).rect, true},
                                   Caption{placement(parameters::kVelocityCurve).rect, true}}) {
        SCOPED_TRACE(testing::Message() << caption.box.left << "," << caption.box.top);
        int textPixels = 0;
        for (int y = caption.box.top; y < caption.box.bottom; ++y) {
            for (int x = caption.box.left; x < caption.box.right; ++x) {
                const std::uint32_t shown = rgb(window().pixel(x, y));
                const std::uint32_t artwork = backgroundAt(x, y);
                if (shown == artwork)
                    continue;
                ++textPixels;
                // Text pixels lie between the artwork and the text's colour.
                const int target = caption.white ? 255 : 0;
                for (int shift : {16, 8, 0}) {
                    const int s = static_cast<int>((shown >> shift) & 0xff);
                    const int a = static_cast<int>((artwork >> shift) & 0xff);
                    EXPECT_LE(std::abs(s - target), std::abs(a - target) + 1);
                }
            }
        }
        EXPECT_GT(textPixels, 5);
    }
    // The program list draws nothing over its artwork.
    const kit::PixelRect list = layout::program::list;
    for (int y = list.top; y < list.bottom; ++y)
        for (int x = list.left; x < list.right; ++x)
            ASSERT_EQ(rgb(window().pixel(x, y)), backgroundAt(x, y));
}

TEST_F(EditorPixelsTest, OnlyWhatChangedIsRedrawn)
{
    const std::vector<std::uint32_t> before = picture();
    window().clearShownAreas();

    // The format marker has no control; other indices are no parameters.
    for (int index : {int{parameters::kFormatMarker}, 62, 65, 66, 67, 71, 99, -1})
        plugin->setParameter(index, 0.7f);
    // A parameter set to the value it has already.
    plugin->setParameter(parameters::kCutoff, plugin->getParameter(parameters::kCutoff));
    idle();
    EXPECT_EQ(picture(), before);
    EXPECT_TRUE(window().shownAreas().empty());

    plugin->setParameter(parameters::kResonance, 0.9f);
    idle();
    ASSERT_EQ(window().shownAreas().size(), 1u);
    EXPECT_EQ(kit::Rect::from(window().shownAreas()[0]), kit::Rect::from(placement(parameters::kResonance).rect));
}
