#include "engine/CutoffMod.h"

#include <array>
#include <utility>

void CutoffMod::set(int selector, float value)
{
    switch (selector) {
    case kEnvDepth: envDepth = value; break;
    case kLfoDepth: lfoDepth = value; break;
    case kModWheelDepth: modWheelDepth = value; break;
    case kVelocityDepth: velocityDepth = value; break;
    case kBendDepth: bendDepth = value; break;
    default: break;
    }
}

namespace {

// The terms in the order they are summed: envelope, LFO, velocity, wheel, bend.
constexpr int kTerms = 5;
using Sum = void (*)(const float* const* sources, const float* depths, float* out, int n);

// The sum of the terms whose bit is set in Terms, left to right as the full
// sum adds them. A term with depth zero adds a zero (every source is finite), which leaves the sum as
// it was but for the sign of a zero result; the filter rounds the offset onto
// its cutoff steps, where both zeros are the same step.
template <unsigned Terms>
void sumTerms(const float* const* sources, const float* depths, float* out, int n)
{
    if constexpr (Terms == 0) {
        for (int i = 0; i < n; ++i)
            out[i] = 0.0f;
    } else {
        constexpr int first = __builtin_ctz(Terms);
        const float* s[kTerms];
        float d[kTerms];
        for (int t = 0; t < kTerms; ++t) {
            s[t] = sources[t];
            d[t] = depths[t];
        }
        for (int i = 0; i < n; ++i) {
            float sum = s[first][i] * d[first];
            [&]<int... T>(std::integer_sequence<int, T...>) {
                ((((Terms >> T) & 1u) != 0 && T > first ? void(sum = sum + s[T][i] * d[T]) : void()), ...);
            }(std::make_integer_sequence<int, kTerms>{});
            out[i] = sum;
        }
    }
}

constexpr auto kSums = []<unsigned... M>(std::integer_sequence<unsigned, M...>) {
    return std::array<Sum, sizeof...(M)>{&sumTerms<M>...};
}(std::make_integer_sequence<unsigned, 1u << kTerms>{});

} // namespace

void CutoffMod::process(const float* const* inputs, float* const* outputs, int n)
{
    // The inputs' order: envelope, LFO, velocity, wheel, bend.
    const float depths[kTerms] = {envDepth, lfoDepth, velocityDepth, modWheelDepth, bendDepth};
    const float* sources[kTerms] = {inputs[0], inputs[1], inputs[2], inputs[3], inputs[4]};
    unsigned terms = 0;
    for (int t = 0; t < kTerms; ++t)
        terms |= depths[t] != 0.0f ? 1u << t : 0u;
    kSums[terms](sources, depths, outputs[0], n);
}
