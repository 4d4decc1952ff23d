/*
 * Drives the on/off button, the text label and the splash screen with clicks in a headless window,
 * then reads back window pixels and the values a recording listener received. Clicks and redraws
 * take effect at idle(), so the tests act, idle, then check. Frame strips carry a tint plus the
 * frame number in the low byte, so one pixel tells both which control is on top and which state it
 * shows. The splash fixture adds a knob lying partly under the picture, to tell covered from
 * merely blocked.
 */
#include "KitFixture.h"

#include "kit/AnimatedKnob.h"
#include "kit/OnOffButton.h"
#include "kit/ParamDisplay.h"
#include "kit/SplashScreen.h"

namespace {

using namespace kittest;
using kit::kLeftButton;
using kit::kRightButton;

TEST_F(KitTest, OnOffButtonTogglesAndShowsItsBottomFrameWhenOn)
{
    auto* led = add(std::make_unique<kit::OnOffButton>(kit::Rect{10, 10, 46, 37}, &listener, 5,
                                                       frameStrip(36, 27, 2, 0x00cc0000u)));
    idle();
    EXPECT_EQ(shown(20, 20), 0xffcc0000u);
    window->click(20, 20);
    idle();
    EXPECT_EQ(led->value(), 1.0f);
    // The strip's tint is 0xcc0000 and the frame number is added in the low byte, so the lower
    // frame, number 1, reads 0xffcc0001.
    EXPECT_EQ(shown(20, 20), 0xffcc0001u);
    window->click(20, 20, kRightButton);
    idle();
    EXPECT_EQ(led->value(), 1.0f) << "only the left button toggles";
    window->click(20, 20);
    idle();
    EXPECT_EQ(led->value(), 0.0f);
    ASSERT_EQ(listener.changes.size(), 2u);
    EXPECT_EQ(listener.changes[0].value, 1.0f);
    EXPECT_EQ(listener.changes[1].value, 0.0f);

    led->setValue(0.3f); // any value but 0 is on
    idle();
    EXPECT_EQ(shown(20, 20), 0xffcc0001u);
}

TEST_F(KitTest, ButtonWithoutBitmapIsInvisibleButClickable)
{
    auto* next = add(std::make_unique<kit::OnOffButton>(kit::Rect{10, 10, 47, 20}, &listener, 66));
    idle();
    window->click(15, 15);
    idle();
    EXPECT_EQ(next->value(), 1.0f);
    EXPECT_EQ(shown(15, 15), kBackgroundPixel);
}

TEST_F(KitTest, ParamDisplayShowsItsTextAndLetsClicksThrough)
{
    auto* button = add(std::make_unique<kit::OnOffButton>(kit::Rect{10, 10, 60, 30}, &listener, 5));
    auto* label = add(std::make_unique<kit::ParamDisplay>(kit::Rect{10, 10, 60, 22}));
    label->setText("midilearn");
    label->setBackColour(kit::kTransparent);
    label->setFrameColour(kit::kTransparent);
    idle();
    // The panel's low byte is 0xdb (219), below the limit of 0xf0 (240), so background seen
    // through the label is not counted as text.
    int white = 0;
    for (int y = 10; y < 22; ++y)
        for (int x = 10; x < 60; ++x) white += (shown(x, y) & 0xffu) > 0xf0u;
    EXPECT_GT(white, 10);
    EXPECT_EQ(shown(11, 11), kBackgroundPixel);

    // (20, 15) lies in both rectangles and the label was added after the button, so the button
    // turns on only if the label passes the click down.
    window->click(20, 15);
    idle();
    EXPECT_EQ(button->value(), 1.0f) << "the label takes no clicks";
}

class SplashTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // The knob spans x 140 to 182 and the open picture x 80 to 160: (150, 80) gets covered,
        // while (170, 80) belongs to the knob alone.
        knob = add(std::make_unique<kit::AnimatedKnob>(kit::Rect{140, 60, 182, 96}, &listener, 30, 127, 36,
                                                       frameStrip(42, 36, 127, 0x00110000u)));
        splash = add(std::make_unique<kit::SplashScreen>(hotArea, &listener, 71, plainBitmap(80, 60, 0xff3e7e9bu),
                                                         display, kit::Point{0, 0}));
        idle();
    }

    const kit::Rect hotArea{180, 5, 230, 25};
    const kit::Rect display{80, 50, 160, 110};
    kit::AnimatedKnob* knob = nullptr;
    kit::SplashScreen* splash = nullptr;
};

TEST_F(SplashTest, ClickOpensThePictureAndTheNextClickInsideClosesIt)
{
    EXPECT_EQ(shown(150, 80), 0xff110000u) << "the knob shows while the splash is closed";
    window->click(200, 15);
    idle();
    EXPECT_TRUE(splash->isOpen());
    // Opening swaps the view's rectangle from the hot area to the display area, which is why the
    // later click at (200, 15) falls outside it.
    EXPECT_EQ(splash->rect(), display);
    EXPECT_EQ(frame->modalView(), splash);
    EXPECT_EQ(shown(150, 80), 0xff3e7e9bu) << "the picture lies over the knob";
    EXPECT_EQ(shown(170, 80), 0xff110000u) << "the knob beside it still shows";
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].tag, 71);
    EXPECT_EQ(listener.changes[0].value, 1.0f);

    // While open: the knob beside it and the hot area do not react, a right click does nothing.
    window->drag(170, 80, 170, 0);
    window->click(200, 15);
    window->click(120, 80, kRightButton);
    idle();
    // Had the 80 px upward drag reached the knob, it would have risen by 80/200 = 0.4.
    EXPECT_EQ(knob->value(), 0.0f);
    EXPECT_TRUE(splash->isOpen());
    EXPECT_EQ(listener.changes.size(), 1u);

    // A knob changed from elsewhere meanwhile stays under the picture.
    knob->setValue(1.0f);
    idle();
    EXPECT_EQ(shown(150, 80), 0xff3e7e9bu);
    EXPECT_EQ(shown(170, 80), 0xff110000u + 126);

    window->click(120, 80);
    idle();
    EXPECT_FALSE(splash->isOpen());
    EXPECT_EQ(splash->rect(), hotArea);
    EXPECT_EQ(frame->modalView(), nullptr);
    EXPECT_EQ(shown(150, 80), 0xff110000u + 126);
    // This point was under the picture but not over the knob, so closing has to restore the bare
    // background as well.
    EXPECT_EQ(shown(85, 55), kBackgroundPixel);
    EXPECT_EQ(listener.changes.back().value, 0.0f);
}

TEST_F(KitTest, SplashWithoutPictureIsAWhiteBox)
{
    // With a null bitmap the display rectangle still sets where the open splash is drawn.
    auto* splash = add(std::make_unique<kit::SplashScreen>(kit::Rect{0, 0, 10, 10}, &listener, 71, nullptr,
                                                           kit::Rect{20, 20, 60, 50}));
    window->click(5, 5);
    idle();
    EXPECT_TRUE(splash->isOpen());
    EXPECT_EQ(shown(40, 30), 0xffffffffu);
}

} // namespace
