/*
 * Feeds pitch and gate buffers to a Glide and checks when its output pitch follows, steps or
 * jumps. Controls builds both buffers side by side, and render() passes them through the module.
 * With the glide on, a legato note moves the pitch in fixed steps on a 100-sample grid, while a
 * note from silence takes its pitch at once.
 */
#include "engine/Glide.h"

#include "ModuleHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Control buffers as the block driver writes them: a gate of 2 for the first
// sample of a note, then 1.
struct Controls {
    std::vector<float> pitch;
    std::vector<float> gate;

    // Grows both buffers by the same n, which keeps them equally long as render() needs.
    void hold(float cents, float gateLevel, std::size_t n)
    {
        pitch.insert(pitch.end(), n, cents);
        gate.insert(gate.end(), n, gateLevel);
    }
    // n must be at least 1, since n - 1 is unsigned and would wrap at 0.
    void note(float cents, std::size_t n)
    {
        hold(cents, 2.0f, 1);
        hold(cents, 1.0f, n - 1);
    }
};

std::vector<float> render(Glide& glide, const Controls& c)
{
    return harness::render(glide, c.pitch.size(), c.pitch, c.gate);
}

} // namespace

TEST(Glide, OffFollowsTheNotePitchSampleBySample)
{
    Glide glide;
    glide.set(0, 0.0f);
    Controls c;
    c.note(6000.0f, 50);
    c.note(6700.0f, 130);
    c.hold(6700.0f, 0.0f, 20);
    c.note(4800.0f, 100);
    EXPECT_EQ(render(glide, c), c.pitch);
}

TEST(Glide, LegatoNotesStepOnTheHundredSampleGridAndStopExactly)
{
    struct Case {
        float from;
        float to;
        float speed; // setter value
        float step;  // cents per 100 samples
    };
    const Case cases[] = {
        {6000.0f, 6700.0f, 0.23166248f, 24.0f}, // speed parameter 0.5
        {6700.0f, 6000.0f, 0.23166248f, 24.0f},
        {6000.0f, 7200.0f, 1.0f, 101.0f},       // speed parameter 1
        {6000.0f, 5990.0f, 0.0f, 1.0f},         // speed parameter 0
    };
    for (const auto& c : cases) {
        Glide glide;
        // Selector 0 is left alone, so this relies on a new Glide being switched on.
        glide.set(1, c.speed);
        Controls controls;
        controls.note(c.from, 1037); // off the grid, so the first step comes early
        controls.note(c.to, 10000);
        const auto out = render(glide, controls);

        const float distance = std::abs(c.to - c.from);
        // The last step may be shorter: 700 cents in steps of 24 take 30 steps, 29 full ones and a
        // final 4.
        const auto steps = int(std::ceil(distance / c.step));
        int changes = 0;
        for (std::size_t i = 1; i < out.size(); ++i) {
            if (out[i] == out[i - 1])
                continue;
            ++changes;
            EXPECT_EQ(i % 100, 0u) << "step off the grid at " << i;
            const float moved = std::abs(out[i] - out[i - 1]);
            if (changes < steps)
                EXPECT_EQ(moved, c.step) << c.from << " to " << c.to;
            else
                EXPECT_LE(moved, c.step) << c.from << " to " << c.to;
        }
        EXPECT_EQ(out[1036], c.from);
        EXPECT_EQ(changes, steps) << c.from << " to " << c.to;
        EXPECT_EQ(out.back(), c.to) << "exact stop, no overshoot";
    }
}

TEST(Glide, NoteFromSilenceJumps)
{
    Glide glide;
    // At the slowest speed a glide would move 1 cent per 100 samples, so it cannot be mistaken for
    // a jump.
    glide.set(1, 0.0f);
    Controls c;
    c.note(6000.0f, 300);
    c.hold(6000.0f, 0.0f, 250);
    c.note(4800.0f, 300);
    const auto out = render(glide, c);
    EXPECT_EQ(out[0], 6000.0f) << "the first note jumps from the 5200 start";
    EXPECT_EQ(out[549], 6000.0f);
    EXPECT_EQ(out[550], 4800.0f) << "jumps at the note's first sample";
}
