#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

/** Many steps of a float ramp p -> p + increment at once, with the bits the
 *  serial additions give.
 *
 *  Inside one binade (the floats of one sign and exponent) every value is a
 *  whole number of ulps, and the floats are consecutive integers in their bit
 *  patterns. Unless the increment lies exactly half an ulp from a whole number
 *  of ulps (a tie, where rounding looks at p's last bit), every step whose sum
 *  stays in the binade adds the same whole number m of ulps: k steps are then
 *  k * m added to p's bits (taken away below zero, where the magnitude
 *  shrinks). A ramp so advanced has no chain of additions through it, and
 *  the values of a stride can be written as one vector pass.
 */
namespace ramp {

struct Stride {
    std::int32_t bitsPerStep; // added to p's bit pattern by each step
    std::int64_t steps;       // how many steps from p stay in its binade; 0: take the next one serially
};

// Enough steps for any block when the ramp does not move at all.
constexpr std::int64_t kUnbounded = std::int64_t(1) << 40;

/// The stride from p for increments of 0 up to 1, at most `wanted` steps
/// long. Only binades from 2^-63 up to (not including) 1 qualify: the ramp
/// wraps at 1, and near zero the binades are crossed in a step or two anyway.
inline Stride strideFrom(float p, float increment, std::int64_t wanted = kUnbounded)
{
    constexpr int kLowestExponent = 64; // biased: 2^-63
    constexpr int kExponentOfOne = 127;
    const std::int32_t bits = std::bit_cast<std::int32_t>(p);
    const std::int32_t magnitude = bits & 0x7FFFFFFF;
    const int exponent = magnitude >> 23;
    if (!(increment >= 0.0f && increment < 1.0f) || exponent < kLowestExponent || exponent >= kExponentOfOne)
        return {0, 0};
    // The increment in ulps of p's binade: a scale by a power of two, exact in
    // double. ulp = 2^(exponent - 150).
    const double scale = std::bit_cast<double>(std::uint64_t(150 - exponent + 1023) << 52);
    const double ulps = double(increment) * scale;
    constexpr double kLargestStride = 4194304.0; // 2^22: a binade holds 2^23 ulps
    if (ulps >= kLargestStride)
        return {0, 0};
    const auto whole = std::int32_t(ulps);
    const double fraction = ulps - double(whole);
    if (fraction == 0.5)
        return {0, 0};
    const std::int32_t m = fraction < 0.5 ? whole : whole + 1;
    const std::int32_t binadeStart = exponent << 23;
    // Under half an ulp the sum rounds back to p, except at the bottom of a
    // magnitude below zero, where it falls into the finer binade beneath.
    if (m == 0)
        return {0, bits >= 0 || magnitude > binadeStart ? wanted : 0};
    // The ulps the ramp may move before it must step serially. Rising, the
    // sum must round below the next binade: p + m ulps at most its last
    // float. Below zero the exact sum must stay at or above the binade's
    // smallest magnitude, where the spacing halves: with up to half an ulp
    // more taken than m, the rounded magnitude keeps one ulp above it.
    const std::int32_t room =
        bits >= 0 ? binadeStart + (1 << 23) - 1 - magnitude : std::max<std::int32_t>(0, magnitude - binadeStart - 1);
    // Mostly the whole request fits, and the division is not needed.
    const std::int64_t steps = wanted * m <= room ? wanted : room / m;
    return {bits >= 0 ? m : -m, steps};
}

} // namespace ramp
