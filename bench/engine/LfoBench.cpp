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

    bench::Buffer gate{}, out{};
    gate.fill(1.0f);
    const float* inputs[] = {gate.data()};
    float* outputs[] = {out.data()};
    for (auto _ : state) {
        osc.process(inputs, outputs, bench::kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bench::countSamples(state);
}

void pwmDepth(benchmark::State& state)
{
    PwmDepth depth;
    depth.set(0, 0.3f);
    const bench::Buffer in = bench::noiseBlock();
    bench::Buffer out{};
    const float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    for (auto _ : state) {
        depth.process(inputs, outputs, bench::kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bench::countSamples(state);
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
