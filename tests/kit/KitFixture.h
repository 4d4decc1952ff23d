#pragma once

#include "kit/Control.h"
#include "kit/Frame.h"
#include "kit/headless/HeadlessWindow.h"

#include "support/PngWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

// A frame in a headless window, as the editor would open it, and helpers to
// make bitmaps whose pixels tell what was drawn.

namespace kittest {

inline constexpr std::uint32_t kBackgroundPixel = 0xffdbdbdbu; // light grey panel

// A bitmap of `frames` frames stacked vertically; every pixel of frame k is
// 0xff0000kk plus `tint`, so a picture tells which frame is shown.
inline std::shared_ptr<const kit::Bitmap> frameStrip(int width, int frameHeight, int frames, std::uint32_t tint = 0)
{
    std::vector<std::uint32_t> pixels;
    for (int k = 0; k < frames; ++k)
        pixels.insert(pixels.end(), static_cast<std::size_t>(width) * frameHeight,
                      0xff000000u | tint | static_cast<std::uint32_t>(k));
    return std::make_shared<kit::Bitmap>(width, frameHeight * frames, std::move(pixels));
}

inline std::shared_ptr<const kit::Bitmap> plainBitmap(int width, int height, std::uint32_t pixel)
{
    return std::make_shared<kit::Bitmap>(width, height,
                                         std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, pixel));
}

struct Change {
    int tag;
    float value;
};

// Records what the user changed.
class RecordingListener : public kit::ControlListener {
public:
    void controlChanged(kit::DrawContext* context, kit::Control* control) override
    {
        EXPECT_NE(context, nullptr);
        changes.push_back({control->tag(), control->value()});
    }
    std::vector<Change> changes;
};

class DropFrame : public kit::Frame {
public:
    using Frame::Frame;
    bool onDrop(const std::vector<std::string>& paths, kit::Point where) override
    {
        dropped = paths;
        dropPosition = where;
        return true;
    }
    std::vector<std::string> dropped;
    kit::Point dropPosition;
};

class KitTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 160;

    void SetUp() override
    {
        kit::headless::install();
        frame = std::make_unique<DropFrame>(kit::Rect{0, 0, kWidth, kHeight});
        frame->setBackground(plainBitmap(kWidth, kHeight, kBackgroundPixel));
        ASSERT_TRUE(frame->open(nullptr));
        window = kit::headless::lastWindow();
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        frame.reset();
        kit::setWindowFactory(nullptr);
    }

    template <class T>
    T* add(std::unique_ptr<T> view)
    {
        return frame->addView(std::move(view));
    }

    // One host idle call.
    void idle() { frame->idle(); }

    std::uint32_t shown(int x, int y) const { return window->pixel(x, y); }

    // With KESTU_TEST_PICTURES set to a folder, writes what a window shows
    // there as <name>.png, to look at.
    static void savePicture(const kit::headless::HeadlessWindow& shownWindow, const std::string& name)
    {
        if (const char* folder = std::getenv("KESTU_TEST_PICTURES"))
            testsupport::writePng(std::string(folder) + "/" + name + ".png", shownWindow.picture().data(),
                                  shownWindow.width(), shownWindow.height(), shownWindow.width());
    }

    RecordingListener listener;
    std::unique_ptr<DropFrame> frame;
    kit::headless::HeadlessWindow* window = nullptr;
};

} // namespace kittest
