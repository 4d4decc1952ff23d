#include "engine/NoiseSource.h"

#include "BlockBench.h"

#include <vector>

static void noiseBlock(benchmark::State& state)
{
    NoiseSource noise;
    std::vector<float> out(kBenchBlock);
    float* outs[] = {out.data()};
    for (auto _ : state) {
        noise.process(nullptr, outs, kBenchBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state);
}
BENCHMARK(noiseBlock);
