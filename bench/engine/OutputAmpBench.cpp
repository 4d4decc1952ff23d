#include "engine/OutputAmp.h"

#include "BlockBench.h"

#include <vector>

// arg: 0 velocity off, 1 positive depth, 2 negative depth
static void outputAmpBlock(benchmark::State& state)
{
    OutputAmp amp;
    amp.set(OutputAmp::kVolume, 0.7f);
    amp.set(OutputAmp::kVelocityDepth, state.range(0) == 2 ? 0.2f : 0.9f);
    amp.set(OutputAmp::kVelocityOn, state.range(0) == 0 ? 0.0f : 0.01f);
    std::vector<float> x(kBenchBlock, 0.3f), env(kBenchBlock, 0.8f), curve(kBenchBlock, 0.6f), left(kBenchBlock),
        right(kBenchBlock);
    const float* in[] = {x.data(), env.data(), curve.data()};
    float* outs[] = {left.data(), right.data()};
    runBlocks(state, left.data(), [&] {
        amp.process(in, outs, kBenchBlock);
    });
}
BENCHMARK(outputAmpBlock)->ArgName("velocity")->Arg(0)->Arg(1)->Arg(2);
