#include "engine/Dcf.h"

#include "engine/TaylorSeries.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kLnForty = 3.6888794541139363;
// 29/3 octaves over the table's 8192 steps.
constexpr double kOctavesPerStep = 0.0011800130208333333;

} // namespace

// The table is built for the default rate so the filter is usable before the
// host announces its rate.
Dcf::Dcf() { buildCutoffTable(); }

void Dcf::set(int selector, float value)
{
    switch (selector) {
    case kType: type = value > 0.5f ? kHighPass : kLowPass; break;
    case kCutoff: cutoff = value; break;
    case kResonance: inverseQ = 1.0f / static_cast<float>(0.5 * std::exp(kLnForty * value)); break;
    case kNorm: norm = value > 0.5f ? 1.0f : 0.0f; break;
    default: break;
    }
    dirty = 1;
}

void Dcf::setSampleRate(float rate)
{
    sampleRate = rate;
    inverseSampleRate = 1.0f / rate;
    buildCutoffTable();
    dirty = 1;
}

void Dcf::reset()
{
    smoothedCutoff = cutoff;
    x1 = x2 = u1 = u2 = 0.0f;
    y0 = y1 = y2 = 0.0f;
    z0 = z1 = z2 = 0.0f;
}

void Dcf::buildCutoffTable()
{
    for (int i = 0; i < kTableSize; ++i)
        cutoffTable[i] = static_cast<float>(20.0 * std::pow(2.0, i * kOctavesPerStep) * inverseSampleRate);
}

void Dcf::computeCoefficients(std::int32_t index)
{
    const float w = std::numbers::pi_v<float> * cutoffTable[std::clamp(index, 0, kTableSize - 1)];
    const float e = static_cast<float>(taylor::expNeg14<double>(w * inverseQ));
    const float cos2w = taylor::cos6(2.0f * w);
    a1 = 2.0f * e * cos2w;
    a2 = -(e * e);

    // Only the normalised gains need the magnitude at the pole frequency.
    const auto poleMagnitude = [&] { return (1.0f - e) * std::sqrt(1.0f + e * e - 2.0f * e * taylor::cos6(4.0f * w)); };
    if (type == kLowPass)
        gain = norm == 1.0f ? poleMagnitude() : 1.0f - a1 - a2;
    else
        gain = norm == 1.0f ? 0.5f * poleMagnitude() / (cos2w - 1.0f) : (1.0f + a1 - a2) / 4.0f;
}

void Dcf::process(const float* const* inputs, float* const* outputs, int n)
{
    const float* in = inputs[0];
    const float* offset = inputs[1];
    float* out = outputs[0];
    denormalOffset = -denormalOffset;

    for (int i = 0; i < n; ++i) {
        smoothedCutoff = smoothedCutoff * smoothPole + cutoff * smoothGain;
        const float position = (smoothedCutoff + offset[i]) * 8191.0f;
        const auto index = static_cast<std::int32_t>(std::lrint(position));
        if (index != cachedIndex || dirty) {
            cachedIndex = index;
            dirty = 0;
            computeCoefficients(index);
        }

        const float x = in[i];
        if (type == kLowPass) {
            y0 = gain * x + a1 * y1 + a2 * y2 + denormalOffset;
            z0 = gain * y0 + a1 * z1 + a2 * z2 + denormalOffset;
        } else {
            y0 = gain * (x - 2.0f * x1 + x2) + a1 * y1 + a2 * y2 + denormalOffset;
            z0 = gain * (y0 - 2.0f * u1 + u2) + a1 * z1 + a2 * z2 + denormalOffset;
        }
        x2 = x1;
        x1 = x;
        u2 = u1;
        u1 = y0;
        y2 = y1;
        y1 = y0;
        z2 = z1;
        z1 = z0;
        out[i] = z0;
    }
}
