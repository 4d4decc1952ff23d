// The kit's frame and controls on the real X11 backend under a private
// Xvfb: a host's parent window, real input through XTest, pixels read back.
#include <gtest/gtest.h>

#include "kit/AnimatedKnob.h"
#include "kit/Frame.h"
#include "kit/OptionMenu.h"
#include "kit/TextEdit.h"
#include "kit/x11/EmbeddingHost.h"
#include "kit/x11/XvfbServer.h"

#include <X11/keysym.h>

#include <memory>

namespace {

using kit::testing::EmbeddingHost;
using kit::testing::XvfbServer;

// Counts the reports without looking at them; the tests read the values from the controls
// themselves.
class Listener : public kit::ControlListener {
public:
    void controlChanged(kit::DrawContext*, kit::Control*) override { ++changes; }
    int changes = 0;
};

// Each test gets its own X server, a host window on it and a frame opened inside that window.
// Input travels through the server and arrives some time later, so tests wait with idleUntil() for
// a state instead of trusting a single idle call.
class KitOnX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once and the test body does not run, but TearDown still does;
        // resetting the empty pointers there does nothing.
        if (!XvfbServer::installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh --tests)";
        server = XvfbServer::start();
        ASSERT_TRUE(server);
        // open() is not told which server to use, so the private one has to be the default before
        // the host connects.
        server->makeDefault();
        host = EmbeddingHost::open();
        ASSERT_TRUE(host);

        frame = std::make_unique<kit::Frame>(kit::Rect{0, 0, 240, 160});
        std::vector<std::uint32_t> background(240 * 160, 0xffdbdbdbu);
        frame->setBackground(std::make_shared<kit::Bitmap>(240, 160, std::move(background)));
        std::vector<std::uint32_t> strip;
        // Frame k is 42 * 36 = 1512 equal pixels with k in the blue byte, so a single pixel read
        // back names the frame.
        for (std::uint32_t k = 0; k < 127; ++k) strip.insert(strip.end(), 42 * 36, 0xff202000u | k);
        knob = frame->addView(std::make_unique<kit::AnimatedKnob>(kit::Rect{20, 20, 62, 56}, &listener, 30, 127, 36,
                                                                  std::make_shared<kit::Bitmap>(42, 36 * 127, strip)));
        knob->setValue(0.5f);
        menu = frame->addView(std::make_unique<kit::OptionMenu>(kit::Rect{100, 20, 136, 31}, &listener, 19));
        for (const char* entry : {"sine", "saw", "tri", "square", "rnd"}) menu->addEntry(entry);
        field = frame->addView(std::make_unique<kit::TextEdit>(kit::Rect{100, 60, 123, 71}, &listener, 2, "0"));

        kit::setWindowFactory(nullptr); // the system's: X11
        ASSERT_TRUE(frame->open(host->parentHandle()));
        // Without this wait a test could send input before the editor's window is up and drawn.
        ASSERT_TRUE(idleUntil([&] { return showsFrame(); })) << "the first picture never reached the server";
    }

    void TearDown() override
    {
        // The order goes from the inside out: the editor's window lives in the host's window, and
        // both need the server until they are closed.
        frame.reset();
        host.reset();
        server.reset();
    }

    std::uintptr_t windowId() const { return frame->window()->systemHandle(); }

    // Compares the frame's own picture with the pixels the server holds for the window; a single
    // differing pixel in the area makes it false.
    bool showsFrame(const kit::PixelRect& area = {0, 0, 240, 160}) const
    {
        return kit::testing::comparePixels(frame->picture().view(), area, host->readPixels(windowId(), area)).count
               == 0;
    }

    // Calls the frame's idle() over and over until `done` holds. Callers assert the result, since
    // false means the state was not reached.
    bool idleUntil(const std::function<bool()>& done)
    {
        return EmbeddingHost::pumpUntil([&] { frame->idle(); }, done);
    }

    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<EmbeddingHost> host;
    Listener listener;
    std::unique_ptr<kit::Frame> frame;
    kit::AnimatedKnob* knob = nullptr;
    kit::OptionMenu* menu = nullptr;
    kit::TextEdit* field = nullptr;
};

TEST_F(KitOnX11Test, KnobDraggedWithThePointerMovesAndShowsItsFrame)
{
    // 60 px up, ending above the editor's window (still on the screen): 0.5 + 60/200.
    host->movePointer(windowId(), 40, 50);
    host->pressButton(1);
    // Six moves of 10 px take the pointer from y 50 to y -10. Syncing and idling after each one
    // feeds the drag piece by piece, unlike the single move further down.
    for (int step = 1; step <= 6; ++step) {
        host->movePointer(windowId(), 40, 50 - 10 * step);
        host->sync();
        frame->idle();
    }
    host->releaseButton(1);
    // The limit allows for float rounding: the sum of several steps may end just below 0.8.
    ASSERT_TRUE(idleUntil([&] { return knob->value() >= 0.8f - 1e-6f; })) << knob->value();
    EXPECT_NEAR(knob->value(), 0.8f, 1e-6f);

    // 40 px down in one move: 0.8 - 40/200.
    host->movePointer(windowId(), 40, 40);
    host->pressButton(1);
    host->movePointer(windowId(), 40, 80);
    host->releaseButton(1);
    ASSERT_TRUE(idleUntil([&] { return knob->value() <= 0.6f + 1e-6f; })) << knob->value();
    EXPECT_NEAR(knob->value(), 0.6f, 1e-6f);
    EXPECT_GE(listener.changes, 2) << "each drag told the listener";
    EXPECT_TRUE(idleUntil([&] { return showsFrame({20, 20, 62, 56}); }));
    // The blue byte is the frame number. At 0.6 that is 75, since 0.6 * 126 = 75.6 and the
    // fraction is dropped.
    EXPECT_EQ(frame->picture().pixel(40, 40) & 0xffu, static_cast<std::uint32_t>(knob->currentFrame()));
}

TEST_F(KitOnX11Test, MenuChosenWithThePointerInItsPopUp)
{
    host->movePointer(windowId(), 110, 25);
    host->clickButton(1);
    ASSERT_TRUE(idleUntil([&] { return frame->popup() != nullptr; }));
    // Entry 2 ("tri") lies two rows below the pop-up's top, which is the control's.
    const int rowHeight = kit::fonts::arial9().lineHeight() + 3;
    // Pointer positions stay relative to the editor's window even over the pop-up. From the
    // control's top at 20, this skips the 1 px border and two rows, then goes half a row down.
    // With rows 15 high it would be 20 + 1 + 30 + 7 = 58.
    host->movePointer(windowId(), 110, 20 + 1 + 2 * rowHeight + rowHeight / 2);
    host->clickButton(1);
    // Waits for both, because the choice must be taken over and the pop-up closed before the count
    // is checked.
    ASSERT_TRUE(idleUntil([&] { return menu->currentIndex() == 2 && frame->popup() == nullptr; }));
    EXPECT_EQ(listener.changes, 1);

    // Escape closes it without a choice; so does a click beside it.
    host->movePointer(windowId(), 110, 25);
    host->clickButton(1);
    ASSERT_TRUE(idleUntil([&] { return frame->popup() != nullptr; }));
    host->tapKey(XK_Escape);
    ASSERT_TRUE(idleUntil([&] { return frame->popup() == nullptr; }));
    host->movePointer(windowId(), 110, 25);
    host->clickButton(1);
    ASSERT_TRUE(idleUntil([&] { return frame->popup() != nullptr; }));
    host->movePointer(windowId(), 220, 150);
    host->clickButton(1);
    ASSERT_TRUE(idleUntil([&] { return frame->popup() == nullptr; }));
    // The index and the count are still those of the first choice, so neither way of closing
    // reported anything.
    EXPECT_EQ(menu->currentIndex(), 2);
    EXPECT_EQ(listener.changes, 1);
}

TEST_F(KitOnX11Test, FieldTakesTheKeysWhileEditing)
{
    host->movePointer(windowId(), 110, 65);
    host->clickButton(1);
    ASSERT_TRUE(idleUntil([&] { return field->isEditing(); }));
    host->tapKey(XK_minus);
    host->tapKey(XK_3);
    host->tapKey(XK_0);
    host->tapKey(XK_Return);
    ASSERT_TRUE(idleUntil([&] { return !field->isEditing(); }));
    // The field began with "0", so the first key replaced the old text instead of adding to it.
    EXPECT_EQ(field->text(), "-30");
    // Three typed characters and Return make one report: the listener hears of the finished entry,
    // not of the single keys.
    EXPECT_EQ(listener.changes, 1);
}

} // namespace
