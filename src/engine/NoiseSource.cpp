#include "engine/NoiseSource.h"

#include "engine/VectorLanes.h"

namespace {

constexpr float kScale = 1.1641532e-10f; // 2^-33
constexpr std::uint32_t kMultiplier = 16807u;
constexpr std::uint32_t kMultiplierSquared = kMultiplier * kMultiplier;
constexpr std::uint32_t kMultiplierCubed = kMultiplierSquared * kMultiplier;
constexpr std::uint32_t kMultiplierToTheFourth = kMultiplierCubed * kMultiplier;
constexpr std::uint32_t kMultiplierToTheEighth = kMultiplierToTheFourth * kMultiplierToTheFourth;

} // namespace

// The generator jumps ahead: lane j of two vectors holds the state j + 1 and
// j + 5 steps on, and one multiplication by 16807^8 (modulo 2^32, as every
// product here) moves each vector eight steps, so the samples come eight at a
// time, each the same number the one-step chain gives, from two short chains
// side by side instead of one long one.
void NoiseSource::process(const float* const*, float* const* outputs, int n)
{
    using Words = std::uint32_t __attribute__((vector_size(16)));
    using Ints = std::int32_t __attribute__((vector_size(16)));
    using Floats = float __attribute__((vector_size(16)));
    const auto samples = [](Words states) { return __builtin_convertvector(Ints(states), Floats) * kScale; };
    float* out = outputs[0];
    // Unsigned multiplies: the 32-bit wrap-around is the generator's modulus.
    auto state = std::uint32_t(seed);
    int i = 0;
    if (n >= 8) {
        constexpr Words kFirstSteps = {kMultiplier, kMultiplierSquared, kMultiplierCubed, kMultiplierToTheFourth};
        Words low = kFirstSteps * state;
        Words high = low * kMultiplierToTheFourth;
        Words last = high;
        for (; i + 8 <= n; i += 8) {
            lanes::store(out + i, samples(low));
            lanes::store(out + i + 4, samples(high));
            last = high;
            low *= kMultiplierToTheEighth;
            high *= kMultiplierToTheEighth;
        }
        state = last[3];
    }
    for (; i < n; ++i) {
        state *= kMultiplier;
        out[i] = float(std::int32_t(state)) * kScale;
    }
    seed = std::int32_t(state);
}
