/*
 * Runs PitchMod on constant inputs and compares every output sample with a hand-worked pitch.
 * Depths and ranges are set once per instance, while note pitch, LFO, bend and wheel arrive as
 * buffers in that order.
 */
#include "engine/PitchMod.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PitchMod, SumsNoteVibratoAndBend)
{
    struct Case {
        const char* name;
        float lfo, bend, wheel;
        float lfoDepth, bendRange, wheelDepth;
        float expected;
    };
    // The result is glide + lfo * (lfoDepth + wheel * wheelDepth) + bend * bendRange. In the last
    // case that is 6000 - 0.5 * (20 + 50) + 0.5 * 1200 = 6565.
    const Case cases[] = {
        {"no modulation", 0.7f, 0.0f, 0.0f, 0.0f, 200.0f, 100.0f, 6000.0f},
        {"bend up, negative range", 0.0f, 1.0f, 0.0f, 0.0f, -2400.0f, 0.0f, 3600.0f},
        {"bend down", 0.0f, -1.0f, 0.0f, 0.0f, 200.0f, 0.0f, 5800.0f},
        {"full wheel, LFO top", 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 100.0f, 6100.0f},
        {"full wheel, LFO bottom", -1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 100.0f, 5900.0f},
        {"wheel off: no wheel vibrato", 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 6000.0f},
        {"LFO depth plus half wheel", 0.5f, 0.0f, 0.5f, 40.0f, 0.0f, 100.0f, 6045.0f},
        {"all together", -0.5f, 0.5f, 1.0f, 20.0f, 1200.0f, 50.0f, 6565.0f},
    };
    constexpr int kN = 64;
    for (const auto& c : cases) {
        PitchMod mod;
        mod.set(0, c.lfoDepth);
        mod.set(1, c.bendRange);
        mod.set(2, c.wheelDepth);
        // The huge value would push results far off if it reached one of the three real settings.
        mod.set(3, 1e6f); // not a selector
        const std::vector<float> glide(kN, 6000.0f), lfo(kN, c.lfo), bend(kN, c.bend), wheel(kN, c.wheel);
        std::vector<float> out(kN);
        const float* in[] = {glide.data(), lfo.data(), bend.data(), wheel.data()};
        float* outs[] = {out.data()};
        mod.process(in, outs, kN);
        for (const float v : out)
            ASSERT_FLOAT_EQ(v, c.expected) << c.name;
    }
}
