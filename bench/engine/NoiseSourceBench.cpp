/*
 * Times the noise source by itself, with a null input array since it is driven without inputs.
 */
#include "engine/NoiseSource.h"

#include "BlockBench.h"

#include <vector>

static void noiseBlock(benchmark::State& state)
{
    NoiseSource noise;
    std::vector<float> out(kBenchBlock);
    float* outs[] = {out.data()};
    runBlocks(state, out.data(), [&] {
        noise.process(nullptr, outs, kBenchBlock);
    });
}
BENCHMARK(noiseBlock);
