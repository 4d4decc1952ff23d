#include "engine/CutoffMod.h"

#include <array>
#include <utility>

void CutoffMod::set(int selector, float value)
{
    // Selectors and inputs order the wheel and the velocity differently.
    switch (selector) {
    case kEnvDepth: depths[0] = value; break;
    case kLfoDepth: depths[1] = value; break;
    case kVelocityDepth: depths[2] = value; break;
    case kModWheelDepth: depths[3] = value; break;
    case kBendDepth: depths[4] = value; break;
    default: return;
    }
    chooseSum();
}

namespace {

// The terms in the order they are summed: envelope, LFO, velocity, wheel, bend.
constexpr int kTerms = 5;
using Sum = CutoffMod::Sum;

// The sum of the terms whose bit is set in Terms, left to right as the full
// sum adds them. A term with depth zero adds a zero (every source is finite), which leaves the sum as
// it was but for the sign of a zero result; the filter rounds the offset onto
// its cutoff steps, where both zeros are the same step.
// Restrict-qualified: the offset is never one of its sources, so the vector
// loop needs no overlap checks in front of it.
template <unsigned Terms>
void sumSources(const float* __restrict s0, const float* __restrict s1, const float* __restrict s2,
                const float* __restrict s3, const float* __restrict s4, float* __restrict out, const float* depths,
                int n)
{
    const float* const s[kTerms] = {s0, s1, s2, s3, s4};
    float d[kTerms];
    for (int t = 0; t < kTerms; ++t)
        d[t] = depths[t];
    constexpr int first = __builtin_ctz(Terms);
    for (int i = 0; i < n; ++i) {
        float sum = s[first][i] * d[first];
        [&]<int... T>(std::integer_sequence<int, T...>) {
            ((((Terms >> T) & 1u) != 0 && T > first ? void(sum = sum + s[T][i] * d[T]) : void()), ...);
        }(std::make_integer_sequence<int, kTerms>{});
        out[i] = sum;
    }
}

template <unsigned Terms>
void sumTerms(const float* const* sources, const float* depths, float* out, int n)
{
    if constexpr (Terms == 0) {
        for (int i = 0; i < n; ++i)
            out[i] = 0.0f;
    } else {
        sumSources<Terms>(sources[0], sources[1], sources[2], sources[3], sources[4], out, depths, n);
    }
}

constexpr auto kSums = []<unsigned... M>(std::integer_sequence<unsigned, M...>) {
    return std::array<Sum, sizeof...(M)>{&sumTerms<M>...};
}(std::make_integer_sequence<unsigned, 1u << kTerms>{});

} // namespace

void CutoffMod::chooseSum()
{
    unsigned terms = 0;
    for (int t = 0; t < kTerms; ++t)
        terms |= depths[t] != 0.0f ? 1u << t : 0u;
    sum = kSums[terms];
}

void CutoffMod::process(const float* const* inputs, float* const* outputs, int n)
{
    sum(inputs, depths, outputs[0], n);
}
