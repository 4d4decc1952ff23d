#include "engine/Mixer.h"

#include "BlockBench.h"

#include <vector>

// arg: number of enabled inputs
static void mixerBlock(benchmark::State& state)
{
    Mixer mixer;
    for (int k = 0; k < 4; ++k) {
        mixer.set(Mixer::levelOf(k), 0.5f);
        mixer.set(Mixer::switchOf(k), k < state.range(0) ? 1.0f : 0.0f);
    }
    std::vector<float> a(kBenchBlock, 0.1f), b(kBenchBlock, 0.2f), c(kBenchBlock, 0.3f), d(kBenchBlock, 0.4f),
        out(kBenchBlock);
    const float* in[] = {a.data(), b.data(), c.data(), d.data()};
    float* outs[] = {out.data()};
    runBlocks(state, out.data(), [&] {
        mixer.process(in, outs, kBenchBlock);
    });
}
BENCHMARK(mixerBlock)->ArgName("inputs")->Arg(1)->Arg(4);
