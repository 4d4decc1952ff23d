/*
 * Checks how a frame ties its views to a window: what idle() draws and shows, which view receives
 * input, and how opening, closing and nested idling behave. Changes to a view wait for idle(),
 * which redraws the changed areas in the frame's own picture and passes them to the window. Queued
 * mouse events and drops are handled there too, so a test must idle before it checks them or
 * changes the routing. The fixture supplies a knob and a button, far enough apart that their areas
 * stay separate.
 */
#include "KitFixture.h"

#include "kit/AnimatedKnob.h"
#include "kit/OnOffButton.h"

#include <algorithm>

namespace {

using namespace kittest;
using kit::kLeftButton;

class FrameTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        knob = add(std::make_unique<kit::AnimatedKnob>(kit::Rect{10, 10, 52, 46}, &listener, 1, 127, 36,
                                                       frameStrip(42, 36, 127, 0x00aa0000u)));
        button = add(std::make_unique<kit::OnOffButton>(kit::Rect{100, 10, 136, 37}, &listener, 2,
                                                        frameStrip(36, 27, 2, 0x0000bb00u)));
        idle();
        // The first idle shows the whole frame; clearing the record lets a test see just the areas
        // it causes itself.
        window->clearShownAreas();
    }

    kit::AnimatedKnob* knob = nullptr;
    kit::OnOffButton* button = nullptr;
};

TEST_F(FrameTest, FirstIdleShowsEverything)
{
    EXPECT_EQ(shown(0, 0), kBackgroundPixel);
    EXPECT_EQ(shown(kWidth - 1, kHeight - 1), kBackgroundPixel);
    EXPECT_EQ(shown(30, 30), 0xffaa0000u);      // knob frame 0
    EXPECT_EQ(shown(110, 20), 0xff00bb00u);     // button off
    EXPECT_EQ(frame->picture().pixel(30, 30), shown(30, 30));
}

TEST_F(FrameTest, ChangesAreDrawnAndShownOnlyAtIdleAndOnlyWhereTheyAre)
{
    knob->setValue(1.0f);
    button->setValue(1.0f);
    EXPECT_EQ(shown(30, 30), 0xffaa0000u) << "nothing is drawn before idle";
    EXPECT_TRUE(window->shownAreas().empty());

    idle();
    // Value 1.0 is the last of 127 frames, number 126, which sits in the low byte above the tint.
    EXPECT_EQ(shown(30, 30), 0xffaa0000u + 126);
    EXPECT_EQ(shown(110, 20), 0xff00bb01u);
    std::vector<kit::Rect> areas;
    for (const auto& a : window->shownAreas()) areas.push_back(kit::Rect::from(a));
    // Two separate areas are expected, not one box around both controls. Their order is left open,
    // hence the searches below.
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_NE(std::find(areas.begin(), areas.end(), knob->rect()), areas.end());
    EXPECT_NE(std::find(areas.begin(), areas.end(), button->rect()), areas.end());

    window->clearShownAreas();
    idle();
    EXPECT_TRUE(window->shownAreas().empty()) << "an idle without changes shows nothing";

    knob->setValue(1.0f); // the same value: not dirty
    idle();
    EXPECT_TRUE(window->shownAreas().empty());
}

TEST_F(FrameTest, ExposedAreaIsRedrawn)
{
    window->expose({0, 0, 20, 20});
    idle();
    ASSERT_EQ(window->shownAreas().size(), 1u);
    // The exposed corner cuts through the knob at (10, 10), yet the area shown is the exposed one,
    // not widened to the knob's rectangle.
    EXPECT_EQ(kit::Rect::from(window->shownAreas()[0]), (kit::Rect{0, 0, 20, 20}));
}

TEST_F(FrameTest, DropsReachTheFrameOnlyWhenEnabled)
{
    window->drop(40, 50, {"/tmp/a.fxp", "/tmp/b.fxb"});
    idle();
    EXPECT_TRUE(frame->dropped.empty());

    frame->setDropEnabled(true);
    window->drop(40, 50, {"/tmp/a.fxp", "/tmp/b.fxb"});
    idle();
    EXPECT_EQ(frame->dropped, (std::vector<std::string>{"/tmp/a.fxp", "/tmp/b.fxb"}));
    EXPECT_EQ(frame->dropPosition, (kit::Point{40, 50}));
}

TEST_F(FrameTest, ModalViewAloneGetsTheMouse)
{
    auto* guard = add(std::make_unique<kit::OnOffButton>(kit::Rect{150, 100, 200, 140}, &listener, 3));
    // All three controls share one listener, so an empty change list below also proves that the
    // guard itself did not react to input outside it.
    frame->setModalView(guard);
    window->click(110, 20);       // the button, outside the modal view
    window->wheel(30, 30, 1.0f);  // the knob: the wheel goes to the modal view
    window->drag(30, 30, 30, 0);  // a drag on the knob
    // The queued input has to be handled while the guard is still modal, so this idle must come
    // before the modal view is cleared.
    idle();
    EXPECT_EQ(button->value(), 0.0f);
    EXPECT_EQ(knob->value(), 0.0f);
    EXPECT_TRUE(listener.changes.empty());

    window->click(160, 110);
    idle();
    EXPECT_EQ(guard->value(), 1.0f);

    frame->setModalView(nullptr);
    window->click(110, 20);
    idle();
    EXPECT_EQ(button->value(), 1.0f);
}

TEST_F(FrameTest, DisabledViewsLetClicksThrough)
{
    button->setMouseEnabled(false);
    window->click(110, 20);
    idle();
    EXPECT_EQ(button->value(), 0.0f);
}

TEST_F(FrameTest, NoWindowSystemMeansNoWindowAndNoFailure)
{
    // This factory reports that no window could be made. The fixture's own frame already has its
    // window and is not affected.
    kit::setWindowFactory([](void*, int, int, kit::WindowListener&) -> std::unique_ptr<kit::NativeWindow> {
        return nullptr;
    });
    kit::Frame lonely({0, 0, 100, 100});
    EXPECT_FALSE(lonely.open(nullptr));
    EXPECT_FALSE(lonely.isOpen());
    lonely.idle(); // draws into its own picture, shows nothing
    // A null factory selects the system's window again, as the next line confirms.
    kit::setWindowFactory(nullptr);
    EXPECT_EQ(kit::currentWindowFactory(), &kit::openSystemWindow);
}

TEST_F(FrameTest, IdleFromInsideAnEventOnlyDraws)
{
    // A listener that waits for something (a dialog) and keeps the editor drawn meanwhile.
    struct Waiter : kit::ControlListener {
        kit::Frame* frame = nullptr;
        kit::headless::HeadlessWindow* window = nullptr;
        kit::AnimatedKnob* knob = nullptr;
        void controlChanged(kit::DrawContext*, kit::Control*) override
        {
            knob->setValue(1.0f);
            window->click(30, 30, kLeftButton | kit::kControl); // must wait for the outer round
            // This call runs inside the outer idle(), which is busy with the button's click. It
            // draws the knob at 1.0 but leaves the Control click in the queue.
            frame->idle();
            shownInside = window->pixel(30, 30);
        }
        std::uint32_t shownInside = 0;
    } waiter;
    waiter.frame = frame.get();
    waiter.window = window;
    waiter.knob = knob;
    button->setListener(&waiter);
    // The default differs from the 1.0 set by the listener, so it is visible when the Control
    // click is finally handled.
    knob->setDefaultValue(0.5f);

    window->click(110, 20);
    idle();
    EXPECT_EQ(waiter.shownInside, 0xffaa0000u + 126) << "drawn from inside the event";
    EXPECT_EQ(knob->value(), 1.0f) << "the click queued meanwhile is not handled inside";
    // The second idle takes the click left over from the first and sets the knob to its default.
    idle();
    EXPECT_EQ(knob->value(), 0.5f);
}

TEST_F(FrameTest, ClosingAndReopeningShowsTheSameState)
{
    knob->setValue(0.5f);
    idle();
    const auto before = window->picture();
    // The window goes away with close(), so the old pointer must not be used afterwards and is
    // fetched anew once the frame is open again.
    frame->close();
    EXPECT_EQ(kit::headless::lastWindow(), nullptr);
    ASSERT_TRUE(frame->open(nullptr));
    window = kit::headless::lastWindow();
    idle();
    EXPECT_EQ(window->picture(), before);
}

} // namespace
