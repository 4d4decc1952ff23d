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
