/*
 * Checks the velocity table on its own, then feeds table entries and plain velocities to OutputAmp
 * as its third input. Expected samples are gain times envelope times signal times volume, and both
 * outputs must match exactly.
 */
#include "engine/OutputAmp.h"
#include "engine/VelocityCurve.h"

#include <gtest/gtest.h>

#include <vector>

TEST(VelocityCurve, SpansTwentyFourDecibels)
{
    float table[128];
    fillVelocityCurveTable(table);
    // 24 dB below full scale is 10^(-24/20), about 0.0631; entry 64 lies 63 of 127 steps further
    // down from the top, about -11.9 dB or 0.254.
    EXPECT_NEAR(table[0], 0.0631, 1e-4);
    EXPECT_NEAR(table[1], 0.0645, 1e-4);
    EXPECT_NEAR(table[64], 0.254, 1e-3);
    EXPECT_FLOAT_EQ(table[127], 1.0f);
    for (int k = 1; k < 128; ++k)
        EXPECT_GT(table[k], table[k - 1]);
}

// The block driver hands OutputAmp the curve value of the note: 0.8 when the
// curve is off, the velocity for lin, the table entry for log.
TEST(OutputAmp, VelocityCurvesAndDepthsScaleBothOutputs)
{
    float table[128];
    fillVelocityCurveTable(table);
    struct Case {
        const char* name;
        float curveOn;   // setter value: on when above 0
        float depth;     // setter value 0..1, 0.5 = no depth
        float curve;     // curve value of the note
        double gain;     // relative to envelope x signal x volume
    };
    // Depth maps to d = 2 * setter - 1. For positive d the gain is 1 - d * (1 - curve): setter
    // 0.75 gives d = 0.5, so velocity 0 yields 0.5. For negative d it is 1 - |d| * curve, so full
    // velocity at d = -1 is silent. With the curve off, 0.8 applies whatever the depth.
    const Case cases[] = {
        {"off, soft note", 0.0f, 1.0f, 0.8f, 0.8},
        {"off, loud note", 0.0f, 0.5f, 0.8f, 0.8},
        {"lin +1, velocity 127", 0.01f, 1.0f, 1.0f, 1.0},
        {"lin +1, velocity 64", 0.01f, 1.0f, 64.0f / 127.0f, 64.0 / 127.0},
        {"lin +0.5, velocity 0", 0.01f, 0.75f, 0.0f, 0.5},
        {"log +1, velocity 1", 0.02f, 1.0f, table[1], 0.0645},
        {"log +1, velocity 64", 0.02f, 1.0f, table[64], 0.254},
        {"log +1, velocity 127", 0.02f, 1.0f, table[127], 1.0},
        {"depth 0 ignores velocity", 0.01f, 0.5f, 0.3f, 1.0},
        {"lin -1, velocity 127", 0.01f, 0.0f, 1.0f, 0.0},
        {"lin -1, velocity 1", 0.01f, 0.0f, 1.0f / 127.0f, 126.0 / 127.0},
    };
    constexpr int kN = 40;
    constexpr float kVolume = 1.25f;
    for (const auto& c : cases) {
        OutputAmp amp;
        amp.set(0, kVolume);
        amp.set(1, c.depth);
        amp.set(2, c.curveOn);
        std::vector<float> signal(kN), envelope(kN), curve(kN, c.curve);
        for (int i = 0; i < kN; ++i) {
            signal[std::size_t(i)] = 0.9f - 0.05f * float(i);
            envelope[std::size_t(i)] = 0.02f * float(i);
        }
        // OutputAmp adds to its outputs, so the 0.25 prefill must survive and is subtracted before
        // comparing.
        std::vector<float> left(kN, 0.25f), right(kN, 0.25f);
        const float* in[] = {signal.data(), envelope.data(), curve.data()};
        float* outs[] = {left.data(), right.data()};
        amp.process(in, outs, kN);
        for (std::size_t i = 0; i < std::size_t(kN); ++i) {
            const double expected = c.gain * double(envelope[i]) * double(signal[i]) * double(kVolume);
            // The absolute term is needed where the expected value is 0, as at sample 0, where the
            // envelope is 0.
            ASSERT_NEAR(left[i] - 0.25f, expected, 2e-3 * std::abs(expected) + 1e-6) << c.name << " at " << i;
            ASSERT_EQ(left[i], right[i]) << c.name << ": both outputs get the same sample";
        }
    }
}
