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

/** w is half the pole angle, pi * f / sampleRate; inverseQ = 1 / q. `highPass`
 *  and `normalised` pick the gain: unity at the passband's end, or at the pole
 *  frequency.
 */
DcfCoefficients computeDcfCoefficients(float w, float inverseQ, bool highPass, bool normalised);
