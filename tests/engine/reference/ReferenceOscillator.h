#pragma once

// The oscillator as a plain loop, one sample at a time, kept as the yardstick
// the optimised engine must match bit for bit. Test-only.

#include "engine/TaylorSeries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace reference {

class ReferenceOscillator {
public:
    static constexpr int kPitchTableSize = 16384;

    ReferenceOscillator();

    void setSampleRate(float rate);
    /// 0 waveform (exactly 0, 1 or 2: saw, pulse, silent), 1 transpose in
    /// semitones, 2 fine tune in cents, 3 pulse width 0..1.
    void set(int selector, float value);
    void process(const float* const* inputs, float* const* outputs, int n);

    float currentHarmonicCount() const { return harmonicCount; }
    float currentPeriod() const { return period; }
    float currentPhase() const { return phase; }
    float tableFrequency(int index) const { return pitchTable[index]; }

private:
    template <bool Pulse>
    void render(const float* pitch, const float* pulseOffset, float* out, int n);
    void selectCoefficients(float cents);
    void updateCoefficients(int32_t index);
    float kernel(float x) const;

    float sampleRate = 44100.0f;
    float pulseWidth = 0.5f;
    float transpose = 0.0f;
    float fineTune = 0.0f;
    float pitchTable[kPitchTableSize];
    float phase = 0.0f;
    float period = 0.0f;
    float phaseIncrement = 0.0f;
    float harmonicCount = 0.0f;
    float kernelOrder = 0.0f;
    float kernelScale = 0.0f;
    float sawOutput = 0.0f;
    float sawIntegrator = 0.0f;
    float pulseOutput = 0.0f;
    float pulseIntegrator = 0.0f;
    int32_t waveform = 1;
    int32_t cachedIndex = -1;

    // Above 0.48 of the sample rate no harmonic fits. The oscillator then holds
    // a single harmonic at that limit and fades its output out; coming back
    // below, it fades in again. The fade keeps the crossing free of clicks.
    int32_t aboveLimit = 0;
    float limitGain = 1.0f;
    float limitFadeStep = 1.0f;
};

namespace oscillatorMath {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kSawOffset = 0.15707963267948966f;
constexpr float kMinPulseAngle = 0.15707964f; // 10 % width
constexpr float kMaxPulseAngle = 1.4137167f;  // 90 % width
constexpr float kLeak = 0.99977326f;          // 1 - 1/4410
constexpr float kOutputGain = 0.7482156f;
constexpr float kHarmonicLimit = 0.48f;
constexpr double kTableBase = 8.175;
constexpr double kLimitFadeSeconds = 0.01;

// Adding and removing 1.5 x 2^23 rounds to the nearest integer, ties to even,
// under the default rounding mode; valid for the clamped range 0..16383.
inline float roundToEven(float x)
{
    constexpr float kMagic = 12582912.0f;
    return (x + kMagic) - kMagic;
}

// fmod for the kernel's positive operands, truncating like the library's:
// the quotient's integer part times the divisor, corrected by one divisor at
// most; several times faster than the library's bit-by-bit reduction.
inline double positiveFmod(double x, double y)
{
    // A quotient past the int64 range (or NaN) truncates to the x86
    // conversion's "indefinite integer", -2^63, as the reference always has;
    // written out, since converting it is undefined.
    const double q = x / y;
    const double whole = std::fabs(q) < 0x1p63 ? double(int64_t(q)) : -0x1p63;
    double r = x - whole * y;
    if (r < 0.0)
        r += y;
    else if (r >= y)
        r -= y;
    return r;
}

} // namespace oscillatorMath

using namespace oscillatorMath;

inline ReferenceOscillator::ReferenceOscillator() { setSampleRate(sampleRate); }

inline void ReferenceOscillator::setSampleRate(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    sampleRate = rate;
    for (int i = 0; i < kPitchTableSize; ++i)
        pitchTable[i] = float(kTableBase * std::pow(2.0, double(i) / 1200.0));
    limitFadeStep = float(1.0 / (kLimitFadeSeconds * double(rate)));
    cachedIndex = -1;
}

inline void ReferenceOscillator::set(int selector, float value)
{
    switch (selector) {
    case 0:
        if (value == 0.0f || value == 1.0f || value == 2.0f)
            waveform = int32_t(value);
        break;
    case 1:
        transpose = value * 100.0f;
        break;
    case 2:
        fineTune = value;
        break;
    case 3:
        pulseWidth = value;
        break;
    default:
        break;
    }
}

inline void ReferenceOscillator::updateCoefficients(int32_t index)
{
    cachedIndex = index;
    float f = pitchTable[index];
    float h = std::floor(kHarmonicLimit * sampleRate / f);
    aboveLimit = h < 1.0f;
    if (aboveLimit) {
        // Hold the wave at the limit: one harmonic, and a phase step below pi
        // so the single wrap per sample keeps the phase in range.
        f = kHarmonicLimit * sampleRate;
        h = 1.0f;
    }
    period = sampleRate / f;
    phaseIncrement = kTwoPi / period;
    harmonicCount = 2.0f * std::floor((h - 1.0f) / 2.0f) + 1.0f;
    kernelOrder = 2.0f * harmonicCount + 1.0f;
    kernelScale = 0.5f / harmonicCount;
}

inline void ReferenceOscillator::selectCoefficients(float cents)
{
    // The comparison also sends NaN to the bottom of the table.
    const float clamped = cents >= 0.0f ? std::min(cents, float(kPitchTableSize - 1)) : 0.0f;
    const auto index = int32_t(roundToEven(clamped));
    if (index != cachedIndex)
        updateCoefficients(index);
}

inline float ReferenceOscillator::kernel(float x) const
{
    // Near each impulse both cosines approach zero, and in single precision
    // the rounding of (x + pi)(2M + 1) and of the polynomials leaves the
    // quotient off by a sizeable part of the impulse: audible as clicks and a
    // wandering level. The same formula in double keeps the train clean.
    const double angle = x;
    const double order = kernelOrder;
    const double r = positiveFmod((angle + std::numbers::pi) * order, 2.0 * std::numbers::pi) - std::numbers::pi;
    const double k = taylor::cos16(r) / taylor::cos16(angle);
    // |K| never exceeds 2M + 1. Only at the impulse itself, where both cosines
    // vanish, can the quotient pass that (or become inf or NaN); there the
    // true value is the impulse height -(2M + 1).
    return std::fabs(k) <= order ? float(k) : -kernelOrder;
}

template <bool Pulse>
inline void ReferenceOscillator::render(const float* pitch, const float* pulseOffset, float* out, int n)
{
    for (int i = 0; i < n; ++i) {
        selectCoefficients(pitch[i] + transpose + fineTune);
        const float half = phase / 2.0f;
        float value;
        if constexpr (Pulse) {
            const float p = std::clamp((pulseWidth + pulseOffset[i]) * kHalfPi, kMinPulseAngle, kMaxPulseAngle);
            const float y = (kernel(half + p) - kernel(half - p)) * kernelScale;
            pulseIntegrator = pulseIntegrator * kLeak + y;
            pulseOutput = pulseIntegrator * kOutputGain;
            value = pulseOutput;
        } else {
            const float y = (kernel(half + kSawOffset) + 1.0f) * kernelScale;
            sawIntegrator = sawIntegrator * kLeak + y;
            sawOutput = sawIntegrator * kOutputGain;
            value = sawOutput;
        }
        if (aboveLimit)
            limitGain = std::max(0.0f, limitGain - limitFadeStep);
        else if (limitGain < 1.0f)
            limitGain = std::min(1.0f, limitGain + limitFadeStep);
        out[i] = value * limitGain;

        phase = phase + phaseIncrement;
        if (phase > kPi)
            phase = phase - kTwoPi;
    }
}

inline void ReferenceOscillator::process(const float* const* inputs, float* const* outputs, int n)
{
    float* out = outputs[0];
    const int32_t shape = waveform;
    if (shape == 2) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    if (phase > kPi)
        phase = phase - kTwoPi;
    if (shape == 0)
        render<false>(inputs[0], inputs[1], out, n);
    else
        render<true>(inputs[0], inputs[1], out, n);
}

} // namespace reference
