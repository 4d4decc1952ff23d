#include "engine/Lfo.h"

#include "engine/GateScan.h"
#include "engine/RampStride.h"
#include "engine/TaylorSeries.h"
#include "engine/VectorLanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

void Lfo::set(int selector, float value)
{
    switch (selector) {
    case kWaveform: waveform = static_cast<std::int32_t>(value); break;
    case kMode: mode = value; break;
    case kSpeed:
        speed = value;
        phaseIncrement = 2.0f * speed * inverseSampleRate;
        break;
    case kTriggerMode: triggerMode = value; break;
    default: break;
    }
}

void Lfo::setSampleRate(float rate)
{
    sampleRate = rate;
    inverseSampleRate = 1.0f / rate;
    phaseIncrement = 2.0f * speed * inverseSampleRate;
    phase = -1.0f;
}

void Lfo::process(const float* const* inputs, float* const* outputs, int n)
{
    float* out = outputs[0];
    if (waveform == kRandom) {
        processRandom<true>(out, n);
        return;
    }
    runPhase<true>(inputs[0], out, n);

    switch (waveform) {
    case kSine:
        for (int i = 0; i < n; ++i)
            out[i] = taylor::cos10(std::numbers::pi_v<float> * out[i]);
        break;
    case kTriangle:
        for (int i = 0; i < n; ++i)
            out[i] = std::fabs(out[i]) - 0.5f;
        break;
    case kSquare:
        for (int i = 0; i < n; ++i)
            out[i] = out[i] > 0.0f ? 1.0f : -1.0f;
        break;
    default: break; // saw, and any unknown waveform, is the ramp itself
    }
}

void Lfo::advance(const float* const* inputs, int n)
{
    if (waveform == kRandom)
        processRandom<false>(nullptr, n);
    else
        runPhase<false>(inputs[0], nullptr, n);
}

namespace {

// One serial step of the ramp, wrapping at 1.
[[gnu::always_inline]] inline float step(float p, float increment)
{
    p = p + increment;
    return p >= 1.0f ? p - 2.0f : p;
}

// The k values of a stride from the phase with these bits, four lanes of
// bit patterns at a time.
[[gnu::always_inline]] inline void writeStride(std::int32_t bits, std::int32_t bitsPerStep, float* out, int k)
{
    using Ints = std::int32_t __attribute__((vector_size(16)));
    constexpr Ints kFirstSteps = {1, 2, 3, 4};
    Ints v = bits + kFirstSteps * bitsPerStep;
    const Ints fourSteps = Ints{} + 4 * bitsPerStep;
    int j = 0;
    for (; j + 4 <= k; j += 4) {
        lanes::store(out + j, v);
        v += fourSteps;
    }
    for (; j < k; ++j)
        out[j] = std::bit_cast<float>(bits + (j + 1) * bitsPerStep);
}

// The ramp over samples [i, end) from p, into out when Writes: strides where
// they reach, serial steps where the ramp crosses a binade or wraps. Returns
// the last sample's phase.
template <bool Writes>
[[gnu::always_inline]] inline float advanceRamp(float p, float increment, float* out, int i, int end)
{
    while (i < end) {
        const ramp::Stride stride = ramp::strideFrom(p, increment, end - i);
        const int k = int(stride.steps);
        if (k == 0) {
            p = step(p, increment);
            if constexpr (Writes)
                out[i] = p;
            ++i;
            continue;
        }
        const std::int32_t bits = std::bit_cast<std::int32_t>(p);
        if constexpr (Writes)
            writeStride(bits, stride.bitsPerStep, out + i, k);
        p = std::bit_cast<float>(bits + k * stride.bitsPerStep);
        i += k;
    }
    return p;
}

} // namespace

// The phase ramp, into out when Writes. In restart mode the block splits at
// the samples that restart it.
template <bool Writes>
void Lfo::runPhase(const float* gate, float* out, int n)
{
    // Locals: the output buffer could alias the members and force them
    // through memory on every sample.
    const bool restartMode = mode == 1.0f;
    const bool restartOnLegato = triggerMode > 0.5f;
    const float increment = phaseIncrement;
    float p = phase;
    float lastGate = previousGate;
    // A note from silence rises the gate by 2, a legato note by 1.
    const float restartRise = restartOnLegato ? 0.5f : 1.5f;
    for (int i = 0; i < n;) {
        int end = n;
        if (restartMode) {
            end = gate::nextEvent(gate, i, n, lastGate, restartRise, -std::numeric_limits<float>::infinity());
            if (end == i) {
                lastGate = gate[i];
                p = step(-1.0f, increment);
                if constexpr (Writes)
                    out[i] = p;
                ++i;
                continue;
            }
        }
        p = advanceRamp<Writes>(p, increment, out, i, end);
        i = end;
    }
    phase = p;
    previousGate = lastGate;
}

// A new value once per cycle; notes never restart it.
template <bool Writes>
void Lfo::processRandom(float* out, int n)
{
    constexpr float kTwoToMinus32 = 2.3283064365386963e-10f;
    const float increment = phaseIncrement;
    float p = phase;
    float value = randomValue;
    for (int i = 0; i < n;) {
        const ramp::Stride stride = ramp::strideFrom(p, increment, n - i);
        const int k = int(stride.steps);
        if (k > 0) {
            // No wrap inside a stride: the value holds.
            p = std::bit_cast<float>(std::bit_cast<std::int32_t>(p) + k * stride.bitsPerStep);
            if constexpr (Writes)
                std::fill(out + i, out + i + k, value);
            i += k;
            continue;
        }
        p = p + increment;
        if (p >= 1.0f) {
            p = p - 2.0f;
            // Unsigned so the 32-bit wrap-around is defined.
            randomSeed = static_cast<std::int32_t>(static_cast<std::uint32_t>(randomSeed) * 16807u);
            value = static_cast<float>(randomSeed) * kTwoToMinus32;
        }
        if constexpr (Writes)
            out[i] = value;
        ++i;
    }
    phase = p;
    randomValue = value;
}
