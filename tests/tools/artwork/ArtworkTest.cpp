#include "artwork/PanelLayout.h"
#include "platform/BitmapResources.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using platform::BitmapPixels;

struct Rgb {
    int r, g, b;
};

// Drops the top byte and splits the rest, so 0xFF3E7E9B becomes 62, 126, 155.
Rgb rgb(std::uint32_t pixel)
{
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
}

// The weights add up to 1000, so the result stays within 0 to 255 and is rounded down. The panel
// grey 0xDBDBDB gives 219, but pure red gives only 76, so a low value does not prove that a pixel
// is unlit.
int brightness(std::uint32_t pixel)
{
    const Rgb c = rgb(pixel);
    return (c.r * 299 + c.g * 587 + c.b * 114) / 1000;
}

std::string describe(std::uint32_t pixel)
{
    const Rgb c = rgb(pixel);
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The first call loads all five bitmaps, and the references stay valid for the rest of the run.
// The id is used as an offset from 100, so it must lie between 100 and 104. A bitmap that failed
// to load is still returned, so callers that need a clear failure test it first.
const BitmapPixels& bitmap(int id)
{
    static const BitmapPixels bitmaps[] = {platform::loadBitmapResource(100), platform::loadBitmapResource(101),
                                           platform::loadBitmapResource(102), platform::loadBitmapResource(103),
                                           platform::loadBitmapResource(104)};
    return bitmaps[id - 100];
}

TEST(EmbeddedBitmaps, HaveTheEditorsSizesAndFrameLayouts)
{
    struct Expected {
        int id, width, height, frameHeight;
    };
    const Expected table[] = {
        {100, 633, 480, 480}, // background
        {101, 280, 210, 210}, // splash
        {102, 36, 54, 27},    // LED: off above lit
        {103, 42, 4572, 36},  // knob: 127 frames
        {104, 42, 4699, 37},  // bipolar knob: 127 frames
    };
    for (const Expected& e : table) {
        const BitmapPixels& b = bitmap(e.id);
        ASSERT_TRUE(b) << e.id;
        EXPECT_EQ(b.width, e.width) << e.id;
        EXPECT_EQ(b.height, e.height) << e.id;
        // A strip must hold a whole number of frames: 4572 / 36 and 4699 / 37 are both 127, and 54
        // / 27 is 2.
        EXPECT_EQ(b.height % e.frameHeight, 0) << e.id;
        // One entry per pixel with no padding between rows, so the LED has 36 * 54 = 1944 entries.
        EXPECT_EQ(b.pixels.size(), static_cast<std::size_t>(e.width) * e.height) << e.id;
    }
    // The ids just outside the range must give an empty result.
    EXPECT_FALSE(platform::loadBitmapResource(105));
    EXPECT_FALSE(platform::loadBitmapResource(99));
}

TEST(ArtworkGenerator, RedrawsExactlyTheEmbeddedBytes)
{
    char pattern[] = "/tmp/kestu-artwork-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = pattern;
    const std::string command = std::string("'") + ARTWORK_GENERATOR_PATH + "' '" + folder.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    for (int id = 100; id <= 104; ++id) {
        std::ifstream in(folder / ("bitmap" + std::to_string(id) + ".bmp"), std::ios::binary);
        const std::vector<unsigned char> drawn((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const platform::Resource embedded = platform::findResource("BITMAP", std::to_string(id).c_str());
        ASSERT_TRUE(embedded) << id;
        EXPECT_TRUE(drawn == std::vector<unsigned char>(embedded.data, embedded.data + embedded.size))
            << "bitmap " << id << " differs from the build's";
        for (int percent : {125, 150, 175, 200, 250, 300}) {
            const std::string suffix = std::to_string(id) + "-" + std::to_string(percent);
            std::ifstream packedIn(folder / ("bitmap" + suffix + ".bmp.z"), std::ios::binary);
            const std::vector<unsigned char> packed((std::istreambuf_iterator<char>(packedIn)),
                                                    std::istreambuf_iterator<char>());
            const std::string name = "B" + std::to_string(id) + "_" + std::to_string(percent);
            const platform::Resource scaled = platform::findResource("SCALEDBITMAP", name.c_str());
            ASSERT_TRUE(scaled) << name;
            EXPECT_TRUE(packed == std::vector<unsigned char>(scaled.data, scaled.data + scaled.size))
                << "bitmap " << suffix << " differs from the build's";
        }
    }
    std::filesystem::remove_all(folder);
}

// The pointer is the one bright stroke on the dark knob body; its angle is
// read clockwise from twelve o'clock, in degrees.
double pointerAngle(const BitmapPixels& strip, int frameHeight, int frame)
{
    // The centre is measured from the top left corner of a frame and is the same for both knobs,
    // although their frames differ in height.
    constexpr double centreX = 21, centreY = 18;
    double sumX = 0, sumY = 0, weight = 0;
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < strip.width; ++x) {
            // Half a pixel is added because distances are taken from pixel centres, not from their
            // corners.
            const double dx = x + 0.5 - centreX, dy = y + 0.5 - centreY;
            // The circle keeps out the panel around the knob, whose grey of 219 would pass the
            // threshold of 200 below.
            if (dx * dx + dy * dy > 11.5 * 11.5)
                continue;
            const int light = brightness(strip.at(x, frame * frameHeight + y));
            if (light < 200)
                continue;
            // Weighting by brightness lets the strongest pixels of the stroke dominate its centre
            // of gravity, which gives an angle finer than the pixel grid.
            sumX += dx * light;
            sumY += dy * light;
            weight += light;
        }
    }
    // Without a bright pixel there is no angle. NAN makes each comparison in the callers fail
    // instead of passing as zero degrees.
    if (weight == 0)
        return NAN;
    // Rows grow downwards, so y is negated, and x comes first to put zero at the top. A centre at
    // (5, -5) gives 45 degrees and one at (-5, 5) gives -135. The sweep stays clear of the jump at
    // 180.
    return std::atan2(sumX / weight, -sumY / weight) * 180 / 3.14159265358979323846;
}

TEST(KnobBitmaps, PointerTurnsClockwiseFromLowerLeftToLowerRight)
{
    for (const auto& [id, frameHeight] : {std::pair{103, 36}, std::pair{104, 37}}) {
        SCOPED_TRACE(id);
        const BitmapPixels& strip = bitmap(id);
        ASSERT_EQ(strip.height, 127 * frameHeight);
        EXPECT_NEAR(pointerAngle(strip, frameHeight, 0), -135, 4);
        // Frame 63 is the middle of 0 to 126, so the pointer stands upright.
        EXPECT_NEAR(pointerAngle(strip, frameHeight, 63), 0, 4);
        EXPECT_NEAR(pointerAngle(strip, frameHeight, 126), 135, 4);
        double previous = pointerAngle(strip, frameHeight, 0);
        // The three positions above would still pass if two frames between them were swapped, so
        // each frame is also compared with the one before it.
        for (int frame = 1; frame < 127; ++frame) {
            const double angle = pointerAngle(strip, frameHeight, frame);
            // 270 degrees over 126 steps: about 2.1 degrees a frame, give or take
            // what a two-pixel line on a pixel grid allows.
            EXPECT_GT(angle - previous, 0.5) << "frame " << frame;
            EXPECT_LT(angle - previous, 4.0) << "frame " << frame;
            previous = angle;
        }
        // The frames sit on the panel: their corners are the panel's grey.
        for (int frame : {0, 126})
            for (const auto& [x, y] : {std::pair{0, 0}, std::pair{41, 0}, std::pair{0, frameHeight - 1}})
                EXPECT_EQ(strip.at(x, frame * frameHeight + y), 0xFFDBDBDBu) << frame;
    }
}

TEST(KnobBitmaps, OnlyTheBipolarKnobMarksBothEndsOfItsScale)
{
    // "-" left of the scale's start and "+" right of its end, on the row below it.
    auto darkPixels = [](const BitmapPixels& strip, int left, int right, int top, int bottom) {
        // Each comparison adds 0 or 1. The right and bottom bounds are not included.
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += brightness(strip.at(x, y)) < 100;
        return count;
    };
    // Rows 31 to 36 belong to the first frame, so only that frame is examined. The plus needs more
    // dark pixels than the minus.
    EXPECT_GE(darkPixels(bitmap(104), 1, 8, 31, 37), 4);
    EXPECT_GE(darkPixels(bitmap(104), 34, 41, 31, 37), 8);
    // These frames are 36 rows high, so the range ends one row earlier. Row 36 would already
    // belong to the second frame.
    EXPECT_EQ(darkPixels(bitmap(103), 1, 8, 31, 36), 0);
    EXPECT_EQ(darkPixels(bitmap(103), 34, 41, 31, 36), 0);
}

TEST(LedBitmap, TopFrameDarkBottomFrameLitRedInsideTheClickableArea)
{
    const BitmapPixels& led = bitmap(102);
    int litRed = 0, total = 0;
    // Both bounds are included, so the area has 28 * 18 = 504 pixels.
    for (int y = 4; y <= 21; ++y) {
        for (int x = 4; x <= 31; ++x) {
            const Rgb off = rgb(led.at(x, y));
            // The largest channel is tested because brightness would let a strong red through as
            // dark.
            EXPECT_LT(std::max({off.r, off.g, off.b}), 140) << x << ", " << y;
            const Rgb on = rgb(led.at(x, 27 + y));
            // Red must be strong and also lead both other channels by 100, which rules out white
            // and orange tones.
            litRed += on.r >= 170 && on.r - std::max(on.g, on.b) >= 100;
            ++total;
        }
    }
    // Integer division makes this 478 of the 504 pixels, leaving room for a few that are not plain
    // red.
    EXPECT_GE(litRed, total * 95 / 100);
    // Outside that area the lit frame is the dark bezel, not light.
    for (const auto& [x, y] : {std::pair{2, 13}, std::pair{33, 13}, std::pair{18, 2}, std::pair{18, 24}})
        EXPECT_LT(brightness(led.at(x, 27 + y)), 90) << x << ", " << y;
}

TEST(BackgroundBitmap, PanelsAreLightGreyInsideDarkOutlines)
{
    const BitmapPixels& background = bitmap(100);
    for (const artwork::Panel& panel : artwork::panels) {
        SCOPED_TRACE(panel.caption);
        // The outline lies on right and bottom themselves, so both belong to the panel here,
        // whereas meanBrightness stops before them.
        const artwork::Rect a = panel.area;
        const int middleX = (a.left + a.right) / 2, middleY = (a.top + a.bottom) / 2;
        for (const auto& [x, y] : {std::pair{a.left + 3, middleY}, std::pair{a.right - 3, middleY},
                                   std::pair{middleX, a.bottom - 3}})
            EXPECT_EQ(background.at(x, y), 0xFFDBDBDBu) << x << ", " << y << " is " << describe(background.at(x, y));
        for (const auto& [x, y] : {std::pair{a.left, middleY}, std::pair{a.right, middleY},
                                   std::pair{middleX, a.top}, std::pair{middleX, a.bottom}})
            EXPECT_LT(brightness(background.at(x, y)), 60) << x << ", " << y;
    }
    const artwork::Rect blue = artwork::programPanel;
    // Row 86 is fixed, so the panel's left and right sides are sampled at that one height.
    EXPECT_EQ(background.at(blue.left + 3, 86), 0xFF3E7E9Bu);
    EXPECT_EQ(background.at(blue.right - 3, 86), 0xFF3E7E9Bu);
    EXPECT_LT(brightness(background.at(blue.left, 86)), 60);
}

// Mean brightness of the background under a rectangle.
double meanBrightness(const BitmapPixels& background, artwork::Rect r)
{
    double sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            sum += brightness(background.at(x, y));
    // An empty rectangle divides zero by zero, and the resulting NaN fails the comparisons made
    // with it.
    return sum / ((r.right - r.left) * (r.bottom - r.top));
}

TEST(BackgroundBitmap, LeavesRoomForWhatTheEditorDrawsOnTop)
{
    const BitmapPixels& background = bitmap(100);
    for (const artwork::Control& control : artwork::controls) {
        SCOPED_TRACE(control.tag);
        // White menu texts need a dark box; semitone fields draw their own black one.
        if (control.kind == artwork::ControlKind::parameterMenu) {
            // The mean is tested, not each pixel, so a few lighter ones inside the box are
            // allowed.
            EXPECT_LT(meanBrightness(background, control.rect), 60);
        } else if (control.kind == artwork::ControlKind::semitoneField) {
            EXPECT_LT(meanBrightness(background, control.rect), 10);
        }
    }
    EXPECT_LT(meanBrightness(background, artwork::programDisplay), 1);
    // Black texts on the file and MIDI-learn boxes; the white caption on plain blue.
    EXPECT_GT(meanBrightness(background, {artwork::fileMenuBox.left + 1, artwork::fileMenuBox.top + 1,
                                          artwork::fileMenuBox.right - 1, artwork::fileMenuBox.bottom - 1}),
              200);
    // One pixel is taken off each side so that the edge of the box does not count.
    EXPECT_GT(meanBrightness(background, {artwork::midiLearnMenuBox.left + 1, artwork::midiLearnMenuBox.top + 1,
                                          artwork::midiLearnMenuBox.right - 1, artwork::midiLearnMenuBox.bottom - 1}),
              200);
    const artwork::Rect caption = artwork::midiLearnCaption;
    for (int y = caption.top; y < caption.bottom; ++y)
        for (int x = caption.left; x < caption.right; ++x)
            ASSERT_EQ(background.at(x, y), 0xFF3E7E9Bu) << x << ", " << y;
}

TEST(SplashBitmap, LogoAcrossTheTopAndAPlainLightBandForTheCredits)
{
    // Rows 50 to 55 are left unchecked between the two bands. The lower band runs 7 rows past the
    // credits on either side: 63 - 7 = 56 and 147 + 7 = 154.
    const BitmapPixels& splash = bitmap(101);
    int white = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < splash.width; ++x)
            white += splash.at(x, y) == 0xFFFFFFFFu;
    // The band has 280 * 50 = 14000 pixels, so this asks for about three in a hundred to be pure
    // white.
    EXPECT_GT(white, 400) << "no logo in the top band";
    // The credit lines (black and blue, 11 pixels) are centred between 63 and 147.
    for (int y = 56; y <= 154; ++y)
        for (int x = 0; x < splash.width; ++x)
            ASSERT_GT(brightness(splash.at(x, y)), 200) << x << ", " << y;
}

TEST(BitmapDecoding, ReadsTheBareResourceFormAndRefusesDamagedData)
{
    const platform::Resource file = platform::findResource("BITMAP", "102");
    ASSERT_TRUE(file);
    // The edits below work on copies, so the embedded resource stays as it was.
    const std::vector<unsigned char> bytes(file.data, file.data + file.size);
    const BitmapPixels& whole = bitmap(102);

    // A Windows bitmap resource holds the file without its 14-byte header.
    const std::vector<unsigned char> bare(bytes.begin() + 14, bytes.end());
    const BitmapPixels fromBare = platform::decodeBitmap(bare.data(), bare.size());
    ASSERT_TRUE(fromBare);
    EXPECT_EQ(fromBare.pixels, whole.pixels);

    // Rows stored top to bottom (a negative height) come out the same way up.
    std::vector<unsigned char> topDown = bare;
    // The info header keeps its colour count at offset 32, low byte first. The shift binds tighter
    // than the or, so the high byte is moved before both are joined.
    const std::size_t colours = topDown[32] | topDown[33] << 8;
    // The pixel rows follow the 40-byte header and a palette of four bytes per colour.
    const auto rowsStart = topDown.begin() + static_cast<long>(40 + 4 * colours);
    // At one byte a pixel, 36 pixels are already a multiple of four, so the rows carry no padding.
    const int height = 54, rowBytes = 36;
    // Row 0 changes places with row 53, and so on up to rows 26 and 27. Going past the middle
    // would swap them back.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rowsStart + y * rowBytes, rowsStart + (y + 1) * rowBytes,
                         rowsStart + (height - 1 - y) * rowBytes);
    const std::uint32_t negative = static_cast<std::uint32_t>(-height);
    // The height is stored at offset 8, low byte first: -54 is 0xFFFFFFCA and is written as CA FF
    // FF FF.
    for (int i = 0; i < 4; ++i)
        topDown[8 + i] = static_cast<unsigned char>(negative >> (8 * i));
    EXPECT_EQ(platform::decodeBitmap(topDown.data(), topDown.size()).pixels, whole.pixels);

    // Changes one byte in a fresh copy, so each case has a single defect. Offsets count from the
    // start of the file, and 14 + n is byte n of the info header.
    auto damaged = [&bytes](std::size_t at, unsigned char value) {
        std::vector<unsigned char> copy = bytes;
        copy[at] = value;
        return copy;
    };
    const std::vector<std::vector<unsigned char>> refused = {
        {},
        std::vector<unsigned char>(bytes.begin(), bytes.begin() + 54),  // headers only
        std::vector<unsigned char>(bytes.begin(), bytes.end() - 1),    // last row cut short
        damaged(14 + 14, 24),                                          // 24 bits a pixel
        damaged(14 + 16, 1),                                           // run-length compressed
        damaged(14 + 7, 0x80),                                         // negative width
        damaged(14 + 32, 2),                                           // two colours, higher indices used
        damaged(10, 0),                                                // pixels before the headers
    };
    for (std::size_t i = 0; i < refused.size(); ++i)
        EXPECT_FALSE(platform::decodeBitmap(refused[i].data(), refused[i].size())) << "case " << i;
    // The size claims 100 bytes, so the null pointer itself has to be the reason for the refusal.
    EXPECT_FALSE(platform::decodeBitmap(nullptr, 100));
}

} // namespace

TEST(ScaledBitmaps, EveryScaleHasTheFiveBitmapsAtItsSize)
{
    struct Logical {
        int id, width, frameHeight, frames;
    };
    const Logical table[] = {{100, 633, 480, 1}, {101, 280, 210, 1}, {102, 36, 27, 2}, {103, 42, 36, 127},
                             {104, 42, 37, 127}};
    for (int percent : {125, 150, 175, 200, 250, 300}) {
        for (const Logical& l : table) {
            SCOPED_TRACE(testing::Message() << l.id << " at " << percent << " %");
            const BitmapPixels b = platform::loadScaledBitmapResource(l.id, percent);
            ASSERT_TRUE(b);
            EXPECT_EQ(b.width, static_cast<int>(std::lround(l.width * percent / 100.0)));
            EXPECT_EQ(b.height, l.frames * static_cast<int>(std::lround(l.frameHeight * percent / 100.0)));
        }
    }
    EXPECT_FALSE(platform::loadScaledBitmapResource(100, 100));
    EXPECT_FALSE(platform::loadScaledBitmapResource(105, 200));
}

// Frame `frame` of the 200 % knob averaged down two by two against the
// 100 % knob's frame `against`: the mean difference in brightness.
double halvedDifference(const BitmapPixels& unit, const BitmapPixels& doubled, int frame, int against)
{
    double difference = 0;
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 42; ++x) {
            int sum = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    sum += brightness(doubled.at(2 * x + dx, frame * 72 + 2 * y + dy));
            difference += std::abs(sum / 4.0 - brightness(unit.at(x, against * 36 + y)));
        }
    }
    return difference / (42 * 36);
}

TEST(ScaledBitmaps, AKnobFrameAtTwiceTheSizeIsTheSamePicture)
{
    const BitmapPixels& unit = bitmap(103);
    const BitmapPixels doubled = platform::loadScaledBitmapResource(103, 200);
    ASSERT_TRUE(doubled);
    for (int frame : {0, 40, 63, 126}) {
        const int neighbour = frame == 126 ? 125 : frame + 1;
        // Closer to its own frame than to the next one: the frames are in step.
        EXPECT_LT(halvedDifference(unit, doubled, frame, frame), halvedDifference(unit, doubled, frame, neighbour))
            << "frame " << frame;
    }
}

TEST(ScaledBitmaps, DamagedPacksAreRefused)
{
    const platform::Resource packed = platform::findResource("SCALEDBITMAP", "B102_150");
    ASSERT_TRUE(packed);
    const std::vector<unsigned char> good(packed.data, packed.data + packed.size);
    constexpr std::size_t limit = 1u << 20;
    ASSERT_FALSE(platform::unpackResource(good.data(), good.size(), limit).empty());

    auto withSize = [&good](std::uint32_t size) {
        std::vector<unsigned char> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(size >> (8 * i));
        return bytes;
    };
    const std::uint32_t size = good[0] | good[1] << 8 | good[2] << 16 | static_cast<std::uint32_t>(good[3]) << 24;
    std::vector<unsigned char> flipped = good;
    flipped[good.size() / 2] ^= 0x5a;
    const std::pair<const char*, std::vector<unsigned char>> cases[] = {
        {"cut short", std::vector<unsigned char>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"size one too large", withSize(size + 1)},
        {"size one too small", withSize(size - 1)},
        {"size zero", withSize(0)},
        {"size beyond the limit", withSize(0xffffffffu)},
        {"a byte changed", flipped},
        {"only the size", std::vector<unsigned char>(good.begin(), good.begin() + 4)},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_TRUE(platform::unpackResource(bytes.data(), bytes.size(), limit).empty()) << name;
    EXPECT_TRUE(platform::unpackResource(nullptr, 0, limit).empty());
}
