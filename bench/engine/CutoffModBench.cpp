/*
 * Times the cutoff modulator with one noise block feeding all five inputs and settings of 0.1 to
 * 0.5, none zero.
 */
#include "engine/CutoffMod.h"

#include "BenchBlock.h"

namespace {

void cutoffMod(benchmark::State& state)
{
    CutoffMod mod;
    for (int s = 0; s < 5; ++s)
        mod.set(s, 0.1f * float(s + 1));
    const bench::Buffer source = bench::noiseBlock();
    const float* inputs[] = {source.data(), source.data(), source.data(), source.data(), source.data()};
    bench::processBlocks(state, mod, inputs);
}

} // namespace

BENCHMARK(cutoffMod);
