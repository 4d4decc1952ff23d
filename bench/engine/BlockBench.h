#pragma once

// Shared by the engine benchmarks: one host-sized block per iteration, and the
// cost reported per sample.

#include <benchmark/benchmark.h>

constexpr int kBenchBlock = 256;

inline void reportPerSample(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kBenchBlock);
    state.counters["per_sample"] = benchmark::Counter(
        double(kBenchBlock), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Times one block per iteration; `out` is the buffer the block writes.
template <typename ProcessBlock>
void runBlocks(benchmark::State& state, float* out, ProcessBlock&& processBlock)
{
    for (auto _ : state) {
        processBlock();
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    reportPerSample(state);
}
