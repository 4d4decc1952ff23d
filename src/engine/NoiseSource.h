#pragma once

#include <cstdint>

/// White noise from a multiplicative congruential generator (x 16807, modulo
/// 2^32), scaled to -0.25..+0.25. The sequence continues across notes and
/// blocks; it only advances while the module runs.
///
/// inputs: none; outputs: {noise} (overwritten).
class NoiseSource {
public:
    void process(const float* const* inputs, float* const* outputs, int n);

    int32_t currentSeed() const { return seed; }

private:
    int32_t seed = 4711;
};
