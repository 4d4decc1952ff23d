#pragma once

#include <cstdint>

/** Coefficients of one of the filter's two identical two-pole sections:
 *  y = gain * input + a1 * y[n-1] + a2 * y[n-2] (the high-pass also takes the
 *  second difference of its input).
 */
struct DcfCoefficients {
    float a1 = 0.0f;
    float a2 = 0.0f;
    float gain = 0.0f;
};

/** Below this, cos(2w) - 1 taken from the float polynomial has fewer than two
 *  good bits left (it happens for the lowest cutoffs from about 180 kHz, and it
 *  is 0 from about 600 kHz), so the high-pass normalisation that divides by it
 *  takes the series instead.
 */
inline constexpr float kSmallestPolynomialDenominator = 1.0f / (1 << 22);

/** w is half the pole angle, pi * f / sampleRate; inverseQ = 1 / q. `highPass`
 *  and `normalised` pick the gain: unity at the passband's end, or at the pole
 *  frequency.
 */
DcfCoefficients computeDcfCoefficients(float w, float inverseQ, bool highPass, bool normalised);
