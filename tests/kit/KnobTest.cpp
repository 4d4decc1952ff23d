/*
 * Turns a knob by drag, wheel and Control click, then checks its value, the changes reported and
 * the frame drawn. A drag is measured from a start point and a start value, and several tests pin
 * down when that start is set anew. Mouse input is queued until idle(), while wheelAtPointer()
 * acts at once. setValue() does not report to the listener, so the counts cover user input alone.
 */
#include "KitFixture.h"

#include "kit/AnimatedKnob.h"

#include <cmath>

namespace {

using namespace kittest;
using kit::kControl;
using kit::kLeftButton;
using kit::kRightButton;
using kit::kShift;

constexpr int kFrames = 127;
constexpr int kFrameHeight = 36;

class KnobTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        knob = add(std::make_unique<kit::AnimatedKnob>(kit::Rect{50, 40, 92, 76}, &listener, 30, kFrames,
                                                       kFrameHeight, frameStrip(42, kFrameHeight, kFrames)));
        knob->setDefaultValue(0.25f);
        // The factor stretches a Shift drag from 200 to 200 * 5 = 1000 px per range. The wheel
        // does not follow it: its Shift step is a tenth of the normal one.
        knob->setZoomFactor(5.0f);
        knob->setValue(0.5f);
        idle();
    }

    // The frame the window shows, read back from the knob's pixels.
    int shownFrame() const { return static_cast<int>(shown(knob->rect().left + 20, knob->rect().top + 18) & 0xffu); }

    kit::AnimatedKnob* knob = nullptr;
};

TEST_F(KnobTest, DragMovesTwoHundredPixelsPerRangeAndThousandWithShift)
{
    struct Case {
        int dx, dy;
        unsigned modifiers;
        float expected;
    };
    // The change is (dx - dy) / 200, or / 1000 with Shift, as y grows downwards. For (-20, -20)
    // that is (-20 + 20) / 200 = 0.
    const Case cases[] = {
        {0, -40, 0, 0.5f + 40.0f / 200.0f},     // up raises
        {30, 0, 0, 0.5f + 30.0f / 200.0f},      // right raises
        {0, 50, 0, 0.5f - 50.0f / 200.0f},      // down lowers
        {-20, -20, 0, 0.5f},                    // left and up cancel
        {0, -100, kShift, 0.5f + 100.0f / 1000.0f},
        {-70, 0, kShift, 0.5f - 70.0f / 1000.0f},
    };
    for (const Case& c : cases) {
        knob->setValue(0.5f);
        listener.changes.clear();
        const kit::Point start{70, 58};
        window->drag(start.x, start.y, start.x + c.dx, start.y + c.dy, kLeftButton | c.modifiers, 5);
        idle();
        EXPECT_NEAR(knob->value(), c.expected, 1e-6f) << c.dx << "," << c.dy << " modifiers " << c.modifiers;
        // When the movement cancels out, it is left open whether reports were made on the way, so
        // just the value is checked.
        if (c.expected != 0.5f) {
            ASSERT_FALSE(listener.changes.empty());
            EXPECT_EQ(listener.changes.back().tag, 30);
            EXPECT_NEAR(listener.changes.back().value, c.expected, 1e-6f);
        }
        EXPECT_FALSE(window->isMouseCaptured()) << "the release ends the drag";
    }
}

TEST_F(KnobTest, DragHoldsTheMouseAndGoesOnOutsideTheWindow)
{
    window->mouseDown(70, 58, kLeftButton);
    window->mouseMove(70, -142, kLeftButton); // 200 px up, above the window
    idle();
    EXPECT_TRUE(window->isMouseCaptured());
    // 200 px is a whole range: 0.5 + 1.0 is held at 1.0.
    EXPECT_EQ(knob->value(), 1.0f);
    // Past the end the drag starts over: turning back moves at once.
    window->mouseMove(70, -122, kLeftButton);
    window->mouseUp(70, -122, kLeftButton);
    idle();
    // 20 px back from the new start gives 1.0 - 20/200 = 0.9. Measured from the press it would be
    // 0.5 + 180/200, still held at 1.0, and the knob would seem stuck.
    EXPECT_NEAR(knob->value(), 0.9f, 1e-6f);
    EXPECT_FALSE(window->isMouseCaptured());
}

TEST_F(KnobTest, TheReleasePointCountsWithoutAMoveBeforeIt)
{
    window->mouseDown(70, 58, kLeftButton);
    window->mouseUp(70, 18, kLeftButton);
    idle();
    // The 40 px between press and release are worth 40/200 = 0.2, and they arrive as one change.
    EXPECT_NEAR(knob->value(), 0.7f, 1e-6f);
    EXPECT_EQ(listener.changes.size(), 1u);
}

TEST_F(KnobTest, ShiftPressedMidDragGoesOnFromThere)
{
    window->mouseDown(70, 58, kLeftButton);
    window->mouseMove(70, 38, kLeftButton);          // +0.1
    window->mouseMove(70, 38, kLeftButton | kShift); // Shift down: new start
    window->mouseMove(70, 18, kLeftButton | kShift); // +0.02
    window->mouseUp(70, 18, kLeftButton | kShift);
    idle();
    // 0.5 + 20/200 + 20/1000 = 0.62. Without the new start at the Shift press, all 40 px would
    // count at the fine rate and give 0.54.
    EXPECT_NEAR(knob->value(), 0.62f, 1e-6f);
}

TEST_F(KnobTest, ControlClickSetsTheDefaultOnlyWithControlAlone)
{
    window->click(70, 58, kLeftButton | kControl);
    idle();
    EXPECT_EQ(knob->value(), 0.25f);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].value, 0.25f);

    knob->setValue(0.5f);
    // With Shift added this is a plain press without movement, and with the right button nothing
    // starts, so both leave 0.5.
    window->click(70, 58, kLeftButton | kControl | kShift);
    window->click(70, 58, kRightButton | kControl);
    idle();
    EXPECT_EQ(knob->value(), 0.5f);
}

TEST_F(KnobTest, WheelStepsATenthAndAHundredthWithShift)
{
    struct Case {
        float distance;
        unsigned modifiers;
        float expected;
    };
    // The result is 0.5 + distance * 0.1, or * 0.01 with Shift, held within 0 and 1. A distance of
    // 10 would give 1.5 and ends at 1.0.
    const Case cases[] = {
        {1.0f, 0, 0.6f}, {-1.0f, 0, 0.4f}, {3.0f, 0, 0.8f}, {1.0f, kShift, 0.51f}, {-2.0f, kShift, 0.48f},
        {10.0f, 0, 1.0f}, {-10.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        knob->setValue(0.5f);
        listener.changes.clear();
        window->wheel(70, 58, c.distance, c.modifiers);
        idle();
        EXPECT_NEAR(knob->value(), c.expected, 1e-6f) << c.distance << " modifiers " << c.modifiers;
        // One wheel message is one report, however many steps it carries.
        EXPECT_EQ(listener.changes.size(), 1u);
    }
    window->wheel(10, 10, 1.0f); // beside the knob
    idle();
    EXPECT_EQ(listener.changes.size(), 1u);
}

TEST_F(KnobTest, HostWheelMessageGoesToTheKnobUnderThePointer)
{
    EXPECT_FALSE(frame->wheelAtPointer(1.0f)) << "no pointer seen yet";
    window->mouseMove(60, 50, kShift);
    idle();
    EXPECT_TRUE(frame->wheelAtPointer(2.0f));
    // The call itself has no modifiers; the Shift remembered from the move makes it 2 * 0.01.
    EXPECT_NEAR(knob->value(), 0.52f, 1e-6f) << "with the Shift of the last mouse event";
    window->mouseMove(5, 5, 0);
    idle();
    EXPECT_FALSE(frame->wheelAtPointer(1.0f));
    EXPECT_NEAR(knob->value(), 0.52f, 1e-6f);
}

TEST_F(KnobTest, ShowsTheFrameOfItsValue)
{
    const float values[] = {0.0f, 0.001f, 0.3f, 0.5f, 1.0f / 126.0f, 2.0f / 126.0f - 1e-6f, 0.75f, 0.999f, 1.0f};
    for (float v : values) {
        knob->setValue(v);
        idle();
        // The value becomes a pixel offset into the strip, and the frame is the last one starting
        // at or before it. 0.5 gives 2268 = 63 * 36, so frame 63. Just below 2/126 the offset is
        // 71, one short of 72, so it stays frame 1.
        const int offset = static_cast<int>(v * 126.0f * kFrameHeight);
        int expected = 0;
        while ((expected + 1) * kFrameHeight <= offset) ++expected;
        EXPECT_EQ(knob->currentFrame(), expected) << v;
        EXPECT_EQ(shownFrame(), expected) << v;
    }
    EXPECT_EQ(shownFrame(), 126);
}

} // namespace
