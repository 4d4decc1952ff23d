#include "engine/CutoffMod.h"

#include "ModuleHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Each selector must weight its own source: the inputs carry distinct values so
// a crossed wire shows.
TEST(CutoffMod, EachSelectorWeightsItsOwnSource)
{
    const std::vector<float> envelope(8, 0.9f), lfo(8, -0.5f), velocity(8, 0.75f), modWheel(8, 0.25f), bend(8, -1.0f);
    struct Case {
        int selector;
        float source;
    };
    const Case cases[] = {
        {CutoffMod::kEnvDepth, 0.9f},       {CutoffMod::kLfoDepth, -0.5f}, {CutoffMod::kModWheelDepth, 0.25f},
        {CutoffMod::kVelocityDepth, 0.75f}, {CutoffMod::kBendDepth, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        CutoffMod mod;
        for (int s = 0; s < 5; ++s)
            mod.set(s, 0.0f);
        mod.set(c.selector, -0.4f);
        const auto out = harness::render(mod, 8, envelope, lfo, velocity, modWheel, bend);
        EXPECT_FLOAT_EQ(out[7], c.source * -0.4f);
    }

    CutoffMod all;
    const float depths[] = {1.0f, 0.5f, -0.5f, 0.25f, 0.1f};
    for (int s = 0; s < 5; ++s)
        all.set(s, depths[s]);
    all.set(9, 100.0f); // unknown selectors are ignored
    const auto out = harness::render(all, 8, envelope, lfo, velocity, modWheel, bend);
    EXPECT_FLOAT_EQ(out[0], 0.9f * 1.0f - 0.5f * 0.5f + 0.25f * -0.5f + 0.75f * 0.25f - 1.0f * 0.1f);
}

// With any set of depths at zero the sum skips those sources; it must still
// be the full five-term sum, bit for bit, wherever that is not a zero (a zero
// may differ in sign only, which the filter's rounding onto its steps ignores).
TEST(CutoffMod, LeavingOutZeroDepthsKeepsTheFullSum)
{
    constexpr int n = 203; // not a multiple of any vector width
    std::vector<float> sources[5];
    for (int t = 0; t < 5; ++t)
        for (int i = 0; i < n; ++i)
            sources[t].push_back(i % 17 == 0 ? 0.0f : float((i * 7919 + t * 104729) % 2001 - 1000) / 997.0f);
    const float depths[5] = {0.61f, -0.37f, 0.5f, -0.45f, 0.123f}; // by selector
    for (unsigned mask = 0; mask < 32; ++mask) {
        SCOPED_TRACE(mask);
        CutoffMod mod;
        float d[5];
        for (int s = 0; s < 5; ++s) {
            d[s] = (mask >> s) & 1u ? depths[s] : 0.0f;
            mod.set(s, d[s]);
        }
        const auto out = harness::render(mod, n, sources[0], sources[1], sources[2], sources[3], sources[4]);
        for (int i = 0; i < n; ++i) {
            // Inputs: envelope, LFO, velocity, wheel, bend; summed in that order.
            const float full = sources[0][i] * d[CutoffMod::kEnvDepth] + sources[1][i] * d[CutoffMod::kLfoDepth] +
                               sources[2][i] * d[CutoffMod::kVelocityDepth] +
                               sources[3][i] * d[CutoffMod::kModWheelDepth] + sources[4][i] * d[CutoffMod::kBendDepth];
            if (full == 0.0f)
                ASSERT_EQ(out[std::size_t(i)], 0.0f) << i;
            else
                ASSERT_EQ(std::memcmp(&out[std::size_t(i)], &full, sizeof full), 0) << i;
        }
    }
}
