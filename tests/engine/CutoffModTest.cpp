#include "engine/CutoffMod.h"

#include "ModuleHarness.h"

#include <gtest/gtest.h>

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
