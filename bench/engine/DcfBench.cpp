#include "engine/Dcf.h"

#include "BenchBlock.h"

namespace {

enum Sweep { kSteady, kSwept };

// Args: type, resonance x 100, norm, sweep. A swept offset moves the cutoff
// step every sample, so every sample recomputes the coefficients.
void dcf(benchmark::State& state)
{
    Dcf filter;
    filter.setSampleRate(44100.0f);
    filter.set(Dcf::kType, float(state.range(0)));
    filter.set(Dcf::kCutoff, 0.5f);
    filter.set(Dcf::kResonance, float(state.range(1)) / 100.0f);
    filter.set(Dcf::kNorm, float(state.range(2)));
    filter.reset();

    const bench::Buffer in = bench::noiseBlock();
    bench::Buffer offset{};
    if (state.range(3) == kSwept)
        for (int i = 0; i < bench::kBlock; ++i)
            offset[i] = 0.4f * float(i) / bench::kBlock;
    const float* inputs[] = {in.data(), offset.data()};
    bench::processBlocks(state, filter, inputs);
}

} // namespace

BENCHMARK(dcf)
    ->ArgNames({"hp", "res", "norm", "swept"})
    ->Args({Dcf::kLowPass, 0, 0, kSteady})
    ->Args({Dcf::kHighPass, 0, 0, kSteady})
    ->Args({Dcf::kLowPass, 90, 0, kSteady})
    ->Args({Dcf::kLowPass, 0, 0, kSwept})
    ->Args({Dcf::kHighPass, 0, 0, kSwept})
    ->Args({Dcf::kLowPass, 90, 1, kSwept})
    ->Args({Dcf::kHighPass, 90, 1, kSwept});

namespace {

// The swept low-pass in host blocks of the given size: what each block costs
// whatever its length.
void dcfBlocks(benchmark::State& state)
{
    const int block = int(state.range(0));
    Dcf filter;
    filter.setSampleRate(44100.0f);
    filter.set(Dcf::kCutoff, 0.5f);
    filter.set(Dcf::kResonance, 0.9f);
    filter.reset();

    const bench::Buffer in = bench::noiseBlock();
    bench::Buffer offset{}, out{};
    for (int i = 0; i < bench::kBlock; ++i)
        offset[i] = 0.4f * float(i) / bench::kBlock;
    for (auto _ : state) {
        for (int first = 0; first < bench::kBlock; first += block) {
            const float* inputs[] = {in.data() + first, offset.data() + first};
            float* outputs[] = {out.data() + first};
            filter.process(inputs, outputs, block);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bench::countSamples(state);
}

} // namespace

BENCHMARK(dcfBlocks)->ArgName("block")->Arg(16)->Arg(256);

namespace {

// The cutoff automated: a new value every block, so the smoother never
// settles and every block starts with the remembered coefficients stale.
void dcfAutomated(benchmark::State& state)
{
    Dcf filter;
    filter.setSampleRate(44100.0f);
    filter.set(Dcf::kResonance, 0.5f);
    filter.set(Dcf::kCutoff, 0.3f);
    filter.reset();

    const bench::Buffer in = bench::noiseBlock();
    const bench::Buffer offset{};
    bench::Buffer out{};
    const float* inputs[] = {in.data(), offset.data()};
    float* outputs[] = {out.data()};
    int block = 0;
    for (auto _ : state) {
        filter.set(Dcf::kCutoff, 0.3f + 0.4f * float(block++ % 64) / 64.0f);
        filter.process(inputs, outputs, bench::kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bench::countSamples(state);
}

} // namespace

BENCHMARK(dcfAutomated);
