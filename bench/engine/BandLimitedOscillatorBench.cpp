#include "engine/BandLimitedOscillator.h"

#include "BlockBench.h"

#include <vector>

namespace {

constexpr int kBlock = kBenchBlock;

// args: waveform (0 saw, 1 pulse), pitch in cents, vibrato depth in cents
void oscillatorBlock(benchmark::State& state)
{
    BandLimitedOscillator osc;
    osc.setSampleRate(44100.0f);
    osc.set(BandLimitedOscillator::kWaveform, float(state.range(0)));
    std::vector<float> pitch(kBlock), pwm(kBlock, 0.1f), out(kBlock);
    for (int i = 0; i < kBlock; ++i)
        pitch[std::size_t(i)] = float(state.range(1)) + float(state.range(2)) * float(i % 64 - 32) / 32.0f;
    const float* in[] = {pitch.data(), pwm.data()};
    float* outs[] = {out.data()};
    runBlocks(state, out.data(), [&] {
        osc.process(in, outs, kBlock);
    });
}

} // namespace

BENCHMARK(oscillatorBlock)
    ->ArgNames({"pulse", "cents", "vibrato"})
    ->Args({0, 3300, 0})
    ->Args({0, 6900, 0})
    ->Args({0, 10500, 0})
    ->Args({1, 3300, 0})
    ->Args({1, 6900, 0})
    ->Args({1, 10500, 0})
    ->Args({0, 6900, 50})
    ->Args({1, 6900, 50});
