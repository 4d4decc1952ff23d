#include "engine/Lfo.h"
#include "engine/PwmDepth.h"

#include "BenchBlock.h"

namespace {

void lfo(benchmark::State& state)
{
    Lfo osc;
    osc.set(Lfo::kWaveform, float(state.range(0)));
    osc.set(Lfo::kMode, float(state.range(1)));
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
    depth.set(PwmDepth::kDepth, 0.3f);
    const bench::Buffer in = bench::noiseBlock();
    const float* inputs[] = {in.data()};
    bench::processBlocks(state, depth, inputs);
}

} // namespace

// Only the sine runs with both mode values, so that pair alone shows what the mode costs; the
// other waveforms compare at mode 1.
BENCHMARK(lfo)
    ->ArgNames({"waveform", "restart"})
    ->Args({Lfo::kSine, 0})->Args({Lfo::kSine, 1})
    ->Args({Lfo::kSaw, 1})
    ->Args({Lfo::kTriangle, 1})
    ->Args({Lfo::kSquare, 1})
    ->Args({Lfo::kRandom, 1});
BENCHMARK(pwmDepth);
