#include "engine/Lfo.h"

#include "engine/TaylorSeries.h"

#include <cmath>
#include <cstdint>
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

// The phase ramp, into out when Writes.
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
    for (int i = 0; i < n; ++i) {
        if (restartMode) {
            const float rise = gate[i] - lastGate;
            if (rise > 1.5f || (rise > 0.5f && restartOnLegato))
                p = -1.0f;
            lastGate = gate[i];
        }
        p = p + increment;
        if (p >= 1.0f)
            p = p - 2.0f;
        if constexpr (Writes)
            out[i] = p;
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
    for (int i = 0; i < n; ++i) {
        p = p + increment;
        if (p >= 1.0f) {
            p = p - 2.0f;
            // Unsigned so the 32-bit wrap-around is defined.
            randomSeed = static_cast<std::int32_t>(static_cast<std::uint32_t>(randomSeed) * 16807u);
            value = static_cast<float>(randomSeed) * kTwoToMinus32;
        }
        if constexpr (Writes)
            out[i] = value;
    }
    phase = p;
    randomValue = value;
}
