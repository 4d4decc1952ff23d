/*
 * Renders noise in blocks and checks its first values, its independence from block size, and its
 * range and level over a long run. The generator's state lives in the NoiseSource and carries on
 * from block to block, so tests that compare or pin a sequence start from a new instance.
 */
#include "engine/NoiseSource.h"

#include "support/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<float> render(NoiseSource& noise, std::size_t n, int block = 256)
{
    std::vector<float> out(n);
    for (std::size_t start = 0; start < n; start += std::size_t(block)) {
        float* outs[] = {out.data() + start};
        noise.process(nullptr, outs, int(std::min<std::size_t>(std::size_t(block), n - start)));
    }
    return out;
}

} // namespace

TEST(NoiseSource, StartsWithTheKnownSequence)
{
    NoiseSource noise;
    const auto out = render(noise, 3);
    EXPECT_NEAR(out[0], 0.0092175, 1e-7);
    EXPECT_NEAR(out[1], -0.0813701, 1e-7);
    EXPECT_NEAR(out[2], -0.0870442, 1e-7);
}

TEST(NoiseSource, BlockSizeDoesNotChangeTheSequence)
{
    NoiseSource whole;
    NoiseSource pieces;
    // 4096 is 110 blocks of 37 plus a last one of 26, so uneven block ends are covered too.
    EXPECT_EQ(render(whole, 4096, 256), render(pieces, 4096, 37));
}

TEST(NoiseSource, StaysOddAndWithinQuarterScale)
{
    NoiseSource noise;
    const auto out = render(noise, 1 << 20);
    EXPECT_NE(noise.currentSeed() % 2, 0);
    EXPECT_LT(analysis::peak(out), 0.25);
    // Uniform on -0.25..+0.25: RMS 0.25 / sqrt(3).
    EXPECT_NEAR(analysis::rms(out), 0.1443, 0.001);
}
