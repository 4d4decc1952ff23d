// The control buffers of one block with no events: the wheel smoother's
// serial chain, at rest (arg 0) and moving toward a new position (arg 1).

#include "core/ControlRenderer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

constexpr int kBlock = 512;

void controlBlock(benchmark::State& state)
{
    ControlRenderer renderer;
    renderer.modWheelTarget = state.range(0) != 0 ? 0.7f : 0.0f;
    std::array<std::vector<float>, 6> b;
    for (auto& v : b)
        v.resize(kBlock);
    const ControlBuffers buffers{b[0].data(), b[1].data(), b[2].data(), b[3].data(), b[4].data(), b[5].data()};
    const ControlEventList events;
    const VelocitySettings settings{};
    for (auto _ : state) {
        renderer.renderControls(events, 0, 0, kBlock, buffers, settings);
        benchmark::DoNotOptimize(b[4].data());
        benchmark::ClobberMemory();
    }
    state.counters["per_sample"] = benchmark::Counter(double(state.iterations()) * kBlock,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(controlBlock)->ArgName("wheelMoving")->Arg(0)->Arg(1);
