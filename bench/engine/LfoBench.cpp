#include "engine/Lfo.h"
#include "engine/PwmDepth.h"

#include "BenchBlock.h"

namespace {

void lfo(benchmark::State& state)
{
    Lfo osc;
    osc.set(Lfo::kWaveform, float(state.range(0)));
    osc.set(Lfo::kMode, 1.0f);
    osc.set(Lfo::kSpeed, 20.0f);
    osc.setSampleRate(44100.0f);

    bench::Buffer gate{};
    gate.fill(1.0f);
    const float* inputs[] = {gate.data()};
    bench::processBlocks(state, osc, inputs);
}

void pwmDepth(benchmark::State& state)
{
    PwmDepth depth;
    depth.set(0, 0.3f);
    const bench::Buffer in = bench::noiseBlock();
    const float* inputs[] = {in.data()};
    bench::processBlocks(state, depth, inputs);
}

} // namespace

BENCHMARK(lfo)
    ->ArgName("waveform")
    ->Arg(Lfo::kSine)
    ->Arg(Lfo::kSaw)
    ->Arg(Lfo::kTriangle)
    ->Arg(Lfo::kSquare)
    ->Arg(Lfo::kRandom);
BENCHMARK(pwmDepth);
