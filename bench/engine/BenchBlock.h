#pragma once

// Shared set-up for the engine benchmarks: 256-sample blocks, as the plug-in
// runs them, and a cost reported per sample.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace bench {

constexpr int kBlock = 256;
using Buffer = std::array<float, kBlock>;

// Deterministic white noise in -1..1.
inline Buffer noiseBlock()
{
    Buffer b{};
    std::uint32_t seed = 22222;
    for (float& v : b) {
        seed = seed * 1664525u + 1013904223u;
        v = float(std::int32_t(seed)) * 4.656613e-10f;
    }
    return b;
}

inline void countSamples(benchmark::State& state)
{
    state.counters["per_sample"] = benchmark::Counter(double(state.iterations()) * kBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times one module on the same block over and over.
template <typename Module>
void processBlocks(benchmark::State& state, Module& module, const float* const* inputs)
{
    Buffer out{};
    float* outputs[] = {out.data()};
    for (auto _ : state) {
        module.process(inputs, outputs, kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    countSamples(state);
}

} // namespace bench
