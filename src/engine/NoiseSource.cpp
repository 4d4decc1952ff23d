#include "engine/NoiseSource.h"

void NoiseSource::process(const float* const*, float* const* outputs, int n)
{
    constexpr float kScale = 1.1641532e-10f; // 2^-33
    float* out = outputs[0];
    // Unsigned multiply: the 32-bit wrap-around is the generator's modulus.
    auto state = uint32_t(seed);
    for (int i = 0; i < n; ++i) {
        state *= 16807u;
        out[i] = float(int32_t(state)) * kScale;
    }
    seed = int32_t(state);
}
