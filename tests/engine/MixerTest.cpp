/*
 * Feeds four constant inputs through a Mixer, one new instance per switch pattern, and compares
 * the output with a sum built up during setup. Settings must go in before process runs.
 */
#include "engine/Mixer.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

TEST(Mixer, AddsEnabledInputsAndNeverReadsDisabledOnes)
{
    constexpr int kN = 32;
    const std::array<float, 4> levels = {0.5f, 2.0f, 0.25f, 1.5f};
    const std::array<float, 4> values = {0.2f, -0.1f, 0.4f, 0.05f};
    // A disabled source did not run, so its buffer may hold anything.
    const float stale = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::array<float, 4> switches; // setter values
    };
    const Case cases[] = {
        {{1.0f, 1.0f, 1.0f, 1.0f}},
        {{1.0f, 0.0f, 1.0f, 0.0f}},
        {{0.0f, 0.0f, 0.0f, 1.0f}},
        {{0.0f, 0.0f, 0.0f, 0.0f}},
        {{0.5f, 0.51f, 0.0f, 0.0f}}, // on only above 0.5
    };
    for (const auto& c : cases) {
        Mixer mixer;
        std::array<std::vector<float>, 4> inputs;
        float expected = 0.0f;
        for (int k = 0; k < 4; ++k) {
            mixer.set(k, levels[std::size_t(k)]);
            // Selectors 0 to 3 take levels and 4 to 7 the matching switches.
            mixer.set(4 + k, c.switches[std::size_t(k)]);
            const bool on = c.switches[std::size_t(k)] > 0.5f;
            // NaN times zero is still NaN, so muting a disabled input by a zero gain would also
            // fail.
            inputs[std::size_t(k)].assign(kN, on ? values[std::size_t(k)] : stale);
            if (on)
                expected += values[std::size_t(k)] * levels[std::size_t(k)];
        }
        // The 123 prefill shows that process overwrites: with all switches off, the output must
        // become 0.
        std::vector<float> out(kN, 123.0f);
        const float* in[] = {inputs[0].data(), inputs[1].data(), inputs[2].data(), inputs[3].data()};
        float* outs[] = {out.data()};
        mixer.process(in, outs, kN);
        for (const float v : out)
            ASSERT_FLOAT_EQ(v, expected);
    }
}
