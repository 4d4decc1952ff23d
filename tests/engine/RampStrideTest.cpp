// Strides of a float ramp against the serial additions they stand for, where
// they are most likely to go wrong: at the ends of binades, with increments a
// hair either side of a half ulp, and with a few ulps per step.

#include "engine/RampStride.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

struct Trial {
    float start;
    float increment;
};

// A start in a random binade below 1, often a few steps from its end (the top
// for a rising positive ramp, the bottom of the magnitude below zero), and an
// increment of a few ulps of that binade plus a fraction around the ties.
Trial randomTrial(std::mt19937& random)
{
    const int exponent = std::uniform_int_distribution<int>(64, 126)(random);
    const bool negative = random() % 2 == 0;
    const std::int32_t mantissaSpan = 1 << 23;
    const double ulp = std::ldexp(1.0, exponent - 150);
    const int m = std::uniform_int_distribution<int>(0, 12)(random);
    const double fractions[] = {0.0, 0.1, 0.25, 0.3, 0.4999, 0.5, 0.5001, 0.75, 0.9};
    const double fraction = fractions[random() % std::size(fractions)];
    const auto increment = float((m + fraction) * ulp);

    std::int32_t mantissa = std::uniform_int_distribution<std::int32_t>(0, mantissaSpan - 1)(random);
    if (random() % 4 != 0) {
        const std::int32_t near = std::uniform_int_distribution<std::int32_t>(0, 60)(random);
        mantissa = negative ? near : mantissaSpan - 1 - near;
    }
    const std::int32_t bits = (exponent << 23) | mantissa;
    return {std::bit_cast<float>(negative ? bits | std::int32_t(0x80000000u) : bits), increment};
}

} // namespace

TEST(RampStride, EveryStrideStepEqualsTheSerialAddition)
{
    std::mt19937 random(20261218);
    int strided = 0;
    for (int trial = 0; trial < 200000; ++trial) {
        const Trial t = randomTrial(random);
        const ramp::Stride stride = ramp::strideFrom(t.start, t.increment);
        // Check up to 64 steps of the stride: all of it when it is short, as
        // it is at a binade's end.
        const std::int64_t checked = std::min<std::int64_t>(stride.steps, 64);
        float serial = t.start;
        for (std::int64_t k = 1; k <= checked; ++k) {
            serial = serial + t.increment;
            const float strideValue = std::bit_cast<float>(std::bit_cast<std::int32_t>(t.start) +
                                                           std::int32_t(k) * stride.bitsPerStep);
            ASSERT_EQ(std::bit_cast<std::int32_t>(strideValue), std::bit_cast<std::int32_t>(serial))
                << "start " << t.start << " increment " << t.increment << " step " << k << " of "
                << stride.steps;
        }
        strided += stride.steps > 0;
    }
    EXPECT_GT(strided, 100000); // most trials stride at all, so the check means something
}

// No stride where the next step must be serial: a wrap at 1, values that are
// not numbers, increments out of range, and the ramp at or next to zero.
TEST(RampStride, NoStrideWhereTheStepIsNotOneOfABinade)
{
    const float nan = std::nanf("");
    const Trial cases[] = {
        {0.999f, 0.01f},  {-1.0f, 0.001f},  {1.0f, 0.001f},    {nan, 0.001f},    {0.5f, nan},
        {0.5f, -0.001f},  {0.5f, 1.0f},     {0.5f, INFINITY},  {0.0f, 0.001f},   {-0.0f, 0.001f},
        {1e-30f, 0.001f}, {0.3f, 0.15f},
    };
    for (const Trial& t : cases)
        EXPECT_EQ(ramp::strideFrom(t.start, t.increment).steps, 0) << t.start << " + " << t.increment;
    // A ramp that does not move can stride over any block.
    EXPECT_EQ(ramp::strideFrom(0.3f, 0.0f).steps, ramp::kUnbounded);
    EXPECT_EQ(ramp::strideFrom(-0.7f, 1e-12f).steps, ramp::kUnbounded);
}
