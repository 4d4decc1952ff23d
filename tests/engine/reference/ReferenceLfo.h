/*
 * Advances a phase that runs from -1 to 1 and shapes it into one output value per sample. The
 * random waveform uses the same phase only to time its draws, and never looks at the gate. Phase,
 * seed and last gate survive between process calls. A new speed or sample rate recomputes the
 * increment, and a new rate also rewinds the phase.
 */
#pragma once

// The low-frequency oscillator as a plain loop, one sample at a time: the
// yardstick the optimised module must match bit for bit. Test-only.

#include "engine/TaylorSeries.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace reference {

class ReferenceLfo {
public:
    /// 0 waveform (sine, saw, triangle, square, random), 1 mode (restart at
    /// exactly 1), 2 speed in Hz, 3 trigger mode.
    void set(int selector, float value);
    void setSampleRate(float rate);
    void process(const float* const* inputs, float* const* outputs, int n);

private:
    float inverseSampleRate = 1.0f / 44100.0f;
    float speed = 0.0f;
    float previousGate = 0.0f;
    float triggerMode = 0.0f;
    float phaseIncrement = 0.0f;
    float phase = -1.0f;
    float mode = 0.0f;
    std::int32_t waveform = 0;
    std::int32_t randomSeed = 4711;
    float randomValue = 0.0f;
};

inline void ReferenceLfo::set(int selector, float value)
{
    switch (selector) {
    case 0: waveform = static_cast<std::int32_t>(value); break;
    case 1: mode = value; break;
    case 2:
        speed = value;
        // A cycle spans 2 units of phase, hence the factor: 1 Hz at 44100 advances 2/44100 per
        // sample.
        phaseIncrement = 2.0f * speed * inverseSampleRate;
        break;
    case 3: triggerMode = value; break;
    default: break;
    }
}

inline void ReferenceLfo::setSampleRate(float rate)
{
    inverseSampleRate = 1.0f / rate;
    phaseIncrement = 2.0f * speed * inverseSampleRate;
    phase = -1.0f;
}

inline void ReferenceLfo::process(const float* const* inputs, float* const* outputs, int n)
{
    constexpr float kTwoToMinus32 = 2.3283064365386963e-10f;
    const float* gate = inputs[0];
    float* out = outputs[0];
    for (int i = 0; i < n; ++i) {
        if (waveform == 4) {
            phase = phase + phaseIncrement;
            if (phase >= 1.0f) {
                phase = phase - 2.0f;
                // Multiplies as unsigned so that overflow wraps modulo 2^32; in signed arithmetic
                // it would be undefined.
                randomSeed = static_cast<std::int32_t>(static_cast<std::uint32_t>(randomSeed) * 16807u);
                // The signed 32-bit seed scaled by 2^-32 lands in -0.5 to 0.5, and is held until
                // the next wrap.
                randomValue = static_cast<float>(randomSeed) * kTwoToMinus32;
            }
            out[i] = randomValue;
            continue;
        }
        if (mode == 1.0f) {
            const float rise = gate[i] - previousGate;
            // A rise above 1.5 restarts in either trigger mode, one between 0.5 and 1.5 only with
            // the trigger mode on.
            if (rise > 1.5f || (rise > 0.5f && triggerMode > 0.5f))
                phase = -1.0f;
            previousGate = gate[i];
        }
        phase = phase + phaseIncrement;
        // One subtraction is enough as long as the increment stays below 2, that is, the speed
        // below the sample rate.
        if (phase >= 1.0f)
            phase = phase - 2.0f;
        switch (waveform) {
        case 0: out[i] = taylor::cos10(std::numbers::pi_v<float> * phase); break;
        // Falls from 0.5 at phase -1 to -0.5 at phase 0 and climbs back, half the swing of the saw
        // and square.
        case 2: out[i] = std::fabs(phase) - 0.5f; break;
        case 3: out[i] = phase > 0.0f ? 1.0f : -1.0f; break;
        default: out[i] = phase; break;
        }
    }
}

} // namespace reference
