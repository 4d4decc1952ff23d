#include "engine/PitchMod.h"

#include "BlockBench.h"

#include <vector>

static void pitchModBlock(benchmark::State& state)
{
    PitchMod mod;
    mod.set(PitchMod::kLfoDepth, 30.0f);
    mod.set(PitchMod::kBendRange, 200.0f);
    mod.set(PitchMod::kModWheelDepth, 50.0f);
    std::vector<float> glide(kBenchBlock, 6000.0f), lfo(kBenchBlock), bend(kBenchBlock, 0.25f),
        wheel(kBenchBlock, 0.5f), out(kBenchBlock);
    for (int i = 0; i < kBenchBlock; ++i)
        lfo[std::size_t(i)] = float(i % 64 - 32) / 32.0f;
    const float* in[] = {glide.data(), lfo.data(), bend.data(), wheel.data()};
    float* outs[] = {out.data()};
    runBlocks(state, out.data(), [&] {
        mod.process(in, outs, kBenchBlock);
    });
}
BENCHMARK(pitchModBlock);
