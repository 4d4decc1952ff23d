#pragma once

// The filter as a plain loop, one sample at a time, its coefficients
// recomputed whenever the cutoff step changes: the yardstick the optimised
// filter must match bit for bit. Test-only.

#include "engine/DcfCoefficients.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace reference {

namespace reference_dcf_detail {

constexpr double kLnForty = 3.6888794541139363;
// 29/3 octaves over the table's 8192 steps.
constexpr double kOctavesPerStep = 0.0011800130208333333;
// The highest pole frequency, as a fraction of the rate: the top of the table
// at 44.1 kHz (16241.7 Hz). At lower rates the table would reach past the
// Nyquist frequency, where the pole angle means nothing and the short cosine
// polynomials leave the unit circle; held here, every rate sees only angles
// the coefficients already meet at 44.1 kHz, where cos(2w) stays well inside
// -1..1 and both sections are stable for every resonance.
constexpr double kHighestPoleFraction = 0.3683;

// Nearest integer, ties to even, as lrint gives under the default rounding
// mode, but inline: a library call on the per-sample path spills the whole
// filter state around it. The fraction after truncation is exact in any float
// evaluation precision. NaN and values beyond the int32 range are pinned to its
// ends; the table lookup clamps them to its ends either way.
inline std::int32_t roundTiesToEven(float x)
{
    constexpr float kLimit = 2147483520.0f; // largest float below 2^31
    x = x >= -kLimit ? (x <= kLimit ? x : kLimit) : -kLimit;
    const auto truncated = static_cast<std::int32_t>(x);
    const float fraction = x - static_cast<float>(truncated);
    const bool odd = (truncated & 1) != 0;
    if (fraction > 0.5f || (fraction == 0.5f && odd))
        return truncated + 1;
    if (fraction < -0.5f || (fraction == -0.5f && odd))
        return truncated - 1;
    return truncated;
}

// Ceilings on the two sections' outputs. The loudest steady state is a full
// mixer (peaks of 16.3) at full resonance: about 41 times that after one
// section and 1666.5 times (27164) after both, at the top of the table with
// norm on. A cutoff swept fast at high resonance pumps a direct-form section
// past its steady state (28880 seen from a 20 Hz saw LFO on a mixer well
// below full); held just above the steady state, no modulation can run a
// section away, and nothing a steady sound reaches is touched.
constexpr float kSectionLimit = 1024.0f;
constexpr float kOutputLimit = 27500.0f;

inline float limited(float x, float limit) { return std::min(std::max(x, -limit), limit); }

} // namespace reference_dcf_detail

class ReferenceDcf {
public:
    enum Selector { kType = 0, kCutoff = 1, kResonance = 2, kNorm = 3 };
    enum Type : std::int32_t { kLowPass = 0, kHighPass = 1 };
    static constexpr int kTableSize = 8192;

    ReferenceDcf();

    void set(int selector, float value);
    void setSampleRate(float rate);
    void reset();
    void process(const float* const* inputs, float* const* outputs, int n);

    float currentSmoothedCutoff() const { return smoothedCutoff; }

private:
    void buildCutoffTable();
    void computeCoefficients(std::int32_t index);

    float cutoffTable[kTableSize] = {};
    float a1 = 0.0f;
    float a2 = 0.0f;
    float gain = 0.0f;
    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float x1 = 0.0f, x2 = 0.0f;           // section 1 inputs
    float u1 = 0.0f, u2 = 0.0f;           // section 2 inputs
    float y0 = 0.0f, y1 = 0.0f, y2 = 0.0f; // section 1 outputs
    float z0 = 0.0f, z1 = 0.0f, z2 = 0.0f; // section 2 outputs
    float cutoff = 0.0f;
    float inverseQ = 1.0f;
    float norm = 0.0f;
    std::int32_t type = kLowPass;
    std::int32_t cachedIndex = 0;
    std::uint8_t dirty = 1;
    float smoothedCutoff = 0.0f;
    float smoothPole = 0.998576283f;
    float smoothGain = 0.0014237165f;
};

// The table is built for the default rate so the filter is usable before the
// host announces its rate.
inline ReferenceDcf::ReferenceDcf() { buildCutoffTable(); }

inline void ReferenceDcf::set(int selector, float value)
{
    switch (selector) {
    case kType: type = value > 0.5f ? kHighPass : kLowPass; break;
    case kCutoff: cutoff = value; break;
    case kResonance: inverseQ = 1.0f / static_cast<float>(0.5 * std::exp(reference_dcf_detail::kLnForty * value)); break;
    case kNorm: norm = value > 0.5f ? 1.0f : 0.0f; break;
    default: break;
    }
    dirty = 1;
}

inline void ReferenceDcf::setSampleRate(float rate)
{
    sampleRate = rate;
    inverseSampleRate = 1.0f / rate;
    buildCutoffTable();
    dirty = 1;
}

inline void ReferenceDcf::reset()
{
    smoothedCutoff = cutoff;
    x1 = x2 = u1 = u2 = 0.0f;
    y0 = y1 = y2 = 0.0f;
    z0 = z1 = z2 = 0.0f;
}

inline void ReferenceDcf::buildCutoffTable()
{
    const double highest = reference_dcf_detail::kHighestPoleFraction * sampleRate;
    for (int i = 0; i < kTableSize; ++i) {
        const double frequency = 20.0 * std::pow(2.0, i * reference_dcf_detail::kOctavesPerStep);
        cutoffTable[i] = static_cast<float>(std::min(frequency, highest) * inverseSampleRate);
    }
}

inline void ReferenceDcf::computeCoefficients(std::int32_t index)
{
    const float w = std::numbers::pi_v<float> * cutoffTable[std::clamp(index, 0, kTableSize - 1)];
    const DcfCoefficients c = computeDcfCoefficients(w, inverseQ, type == kHighPass, norm == 1.0f);
    a1 = c.a1;
    a2 = c.a2;
    gain = c.gain;
}

inline void ReferenceDcf::process(const float* const* inputs, float* const* outputs, int n)
{
    const float* in = inputs[0];
    const float* offset = inputs[1];
    float* out = outputs[0];

    // The recursions run on locals: the output buffer could alias the members,
    // which would otherwise force every history value through memory.
    float smoothed = smoothedCutoff;
    float sx1 = x1, sx2 = x2, su1 = u1, su2 = u2;
    float sy1 = y1, sy2 = y2, sz1 = z1, sz2 = z2;
    float sy0 = y0, sz0 = z0;
    float g = gain, c1 = a1, c2 = a2;

    for (int i = 0; i < n; ++i) {
        smoothed = smoothed * smoothPole + cutoff * smoothGain;
        const float position = (smoothed + offset[i]) * 8191.0f;
        const std::int32_t index = reference_dcf_detail::roundTiesToEven(position);
        if (index != cachedIndex || dirty) {
            cachedIndex = index;
            dirty = 0;
            computeCoefficients(index);
            g = gain;
            c1 = a1;
            c2 = a2;
        }

        const float x = in[i];
        if (type == kLowPass) {
            sy0 = reference_dcf_detail::limited(g * x + c1 * sy1 + c2 * sy2, reference_dcf_detail::kSectionLimit);
            sz0 = reference_dcf_detail::limited(g * sy0 + c1 * sz1 + c2 * sz2, reference_dcf_detail::kOutputLimit);
        } else {
            sy0 = reference_dcf_detail::limited(g * (x - 2.0f * sx1 + sx2) + c1 * sy1 + c2 * sy2, reference_dcf_detail::kSectionLimit);
            sz0 = reference_dcf_detail::limited(g * (sy0 - 2.0f * su1 + su2) + c1 * sz1 + c2 * sz2, reference_dcf_detail::kOutputLimit);
        }
        sx2 = sx1;
        sx1 = x;
        su2 = su1;
        su1 = sy0;
        sy2 = sy1;
        sy1 = sy0;
        sz2 = sz1;
        sz1 = sz0;
        out[i] = sz0;
    }

    smoothedCutoff = smoothed;
    x1 = sx1;
    x2 = sx2;
    u1 = su1;
    u2 = su2;
    y0 = sy0;
    y1 = sy1;
    y2 = sy2;
    z0 = sz0;
    z1 = sz1;
    z2 = sz2;
}

} // namespace reference
