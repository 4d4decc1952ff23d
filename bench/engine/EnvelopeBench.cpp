#include "engine/Envelope.h"

#include "BenchBlock.h"

namespace {

// A note every 32 blocks with the gate closing halfway, so attack, decay,
// sustain and release all take their share.
void envelope(benchmark::State& state)
{
    Envelope env;
    env.setSampleRate(44100.0f);
    env.set(Envelope::kAttackTime, 0.01f);
    env.set(Envelope::kDecayTime, 0.05f);
    env.set(Envelope::kSustainLevel, 0.5f);
    env.set(Envelope::kReleaseTime, 0.05f);
    env.set(Envelope::kTriggerMode, float(state.range(0)));

    bench::Buffer noteStart{}, held{}, released{}, out{};
    noteStart.fill(1.0f);
    noteStart[0] = 2.0f;
    held.fill(1.0f);
    float* outputs[] = {out.data()};

    int block = 0;
    for (auto _ : state) {
        const int phase = block++ % 32;
        const float* gate = phase == 0 ? noteStart.data() : phase < 16 ? held.data() : released.data();
        env.process(&gate, outputs, bench::kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    bench::countSamples(state);
}

} // namespace

BENCHMARK(envelope)->ArgName("trigger")->Arg(0)->Arg(1);

// The voice's two envelopes on one gate, as above, with times of their own so
// their stages change at different samples, in host blocks of the given size.
void envelopePair(benchmark::State& state)
{
    const int hostBlock = int(state.range(1));
    Envelope amp, filter;
    for (Envelope* env : {&amp, &filter}) {
        env->setSampleRate(44100.0f);
        env->set(Envelope::kTriggerMode, float(state.range(0)));
    }
    amp.set(Envelope::kAttackTime, 0.01f);
    amp.set(Envelope::kDecayTime, 0.05f);
    amp.set(Envelope::kSustainLevel, 0.5f);
    amp.set(Envelope::kReleaseTime, 0.05f);
    filter.set(Envelope::kAttackTime, 0.004f);
    filter.set(Envelope::kDecayTime, 0.12f);
    filter.set(Envelope::kSustainLevel, 0.3f);
    filter.set(Envelope::kReleaseTime, 0.08f);

    bench::Buffer noteStart{}, held{}, released{}, ampOut{}, filterOut{};
    noteStart.fill(1.0f);
    noteStart[0] = 2.0f;
    held.fill(1.0f);

    int block = 0;
    for (auto _ : state) {
        const int phase = block++ % 32;
        const float* gate = phase == 0 ? noteStart.data() : phase < 16 ? held.data() : released.data();
        for (int first = 0; first < bench::kBlock; first += hostBlock)
            Envelope::processPair(amp, filter, gate + first, ampOut.data() + first, filterOut.data() + first, hostBlock);
        benchmark::DoNotOptimize(ampOut.data());
        benchmark::DoNotOptimize(filterOut.data());
        benchmark::ClobberMemory();
    }
    bench::countSamples(state);
}

BENCHMARK(envelopePair)->ArgNames({"trigger", "block"})->Args({0, 256})->Args({1, 256})->Args({0, 16});
