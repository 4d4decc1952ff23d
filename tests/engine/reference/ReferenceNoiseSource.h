#pragma once

// White noise as a plain loop, one multiplication a sample: the yardstick the
// optimised module must match bit for bit. Test-only.

#include <cstdint>

namespace reference {

class ReferenceNoiseSource {
public:
    void process(const float* const*, float* const* outputs, int n)
    {
        constexpr float kScale = 1.1641532e-10f; // 2^-33
        for (int i = 0; i < n; ++i) {
            state *= 16807u;
            outputs[0][i] = float(std::int32_t(state)) * kScale;
        }
    }
    std::int32_t currentSeed() const { return std::int32_t(state); }

private:
    std::uint32_t state = 4711;
};

} // namespace reference
