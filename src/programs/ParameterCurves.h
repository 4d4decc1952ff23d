#pragma once

#include <cmath>

// The curves that turn a normalised parameter value (0..1) into engine units.
// They are evaluated when a parameter changes, never per sample. Values
// outside 0..1 are not clamped: they run through the curve.
namespace curves {

// -30 dB at 0, about +6 dB at 1.
inline float gain(float v) { return std::pow(10.0f, 1.8f * v) * 0.031622776f; }

// Whole semitones -24..+24; a fraction of exactly one half rounds down.
inline float semitones(float v)
{
    const float t = (v - 0.5f) * 48.0f;
    float r = std::floor(t);
    if (t - r > 0.5f)
        r = r + 1.0f;
    return r;
}

// The stored form of a whole number of semitones.
inline float semitoneValue(float semitoneCount) { return semitoneCount * 0.020833334f + 0.5f; }

inline float snapToSemitone(float v) { return semitoneValue(semitones(v)); }

inline float cents(float v) { return std::floor((v - 0.5f) * 100.0f); }

inline float attackTime(float v) { return 0.001f * std::pow(4999.0f, v); }
inline float decayTime(float v) { return 0.005f * std::pow(799.0f, v); }
inline float releaseTime(float v) { return 0.005f * std::pow(599.0f, v); }

// LFO rate in Hz, 0.01 .. 20.
inline float speed(float v) { return std::exp2(v * 10.965784f) * 0.01f; }

inline float glideRate(float v) { return 0.1f * (std::exp(2.3978953f * v) - 1.0f); }

// Menu entries arrive as index/100 and are decoded by exact comparison;
// anything else selects the last entry.
inline int menu5(float v)
{
    if (v == 0.0f)
        return 0;
    if (v == 0.0099999998f)
        return 1;
    if (v == 0.0199999996f)
        return 2;
    if (v == 0.0299999993f)
        return 3;
    return 4;
}

inline float nonZero(float v) { return v == 0.0f ? 0.0f : 1.0f; }

inline float roundHalfUp(float x)
{
    const float r = std::floor(x);
    return x - r >= 0.5f ? r + 1.0f : r;
}

} // namespace curves
