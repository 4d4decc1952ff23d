#include "engine/Glide.h"

#include "BlockBench.h"

#include <algorithm>
#include <vector>

// A legato glide between two notes, turning round at each end.
static void glideBlock(benchmark::State& state)
{
    Glide glide;
    glide.set(Glide::kSpeed, 0.23f);
    std::vector<float> pitch(kBenchBlock, 6000.0f), gate(kBenchBlock, 1.0f), out(kBenchBlock);
    const float* in[] = {pitch.data(), gate.data()};
    float* outs[] = {out.data()};
    int blocks = 0;
    runBlocks(state, out.data(), [&] {
        if (++blocks % 64 == 0)
            std::fill(pitch.begin(), pitch.end(), pitch[0] == 6000.0f ? 7200.0f : 6000.0f);
        glide.process(in, outs, kBenchBlock);
    });
}
BENCHMARK(glideBlock);
