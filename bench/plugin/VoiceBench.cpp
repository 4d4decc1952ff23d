// The whole voice chain at its most expensive: three pulse oscillators with
// pulse-width modulation, noise, and a resonant filter swept by its envelope.

#include "plugin/EngineBuffers.h"
#include "plugin/Voice.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr double sampleRate = 44100.0;

// Arg: the block size; 16 against 512 shows what every block costs whatever
// its length.
void fullChain(benchmark::State& state)
{
    const int blockSize = int(state.range(0));
    EngineBuffers buffers;
    buffers.allocate(blockSize);
    auto voice = std::make_unique<Voice>();
    voice->wireBuffers(buffers);
    voice->setSampleRate(static_cast<float>(sampleRate));

    for (int i = 0; i < 3; ++i) {
        voice->oscillator[i].set(0, 1.0f);            // pulse
        voice->oscillator[i].set(1, float(i * 7));    // transpose, semitones
        voice->oscillator[i].set(2, float(i * 3));    // fine tune, cents
        voice->pwmDepth[i].set(0, 0.25f);
        voice->pitchMod[i].set(0, 10.0f);
        voice->mixer.set(i, 0.5f);
        voice->mixer.set(4 + i, 1.0f);
    }
    voice->mixer.set(3, 0.2f);
    voice->mixer.set(7, 1.0f);
    voice->oscLfo.set(2, 5.0f);
    voice->dcfLfo.set(2, 0.3f);
    voice->dcf.set(1, 0.4f);
    voice->dcf.set(2, 0.85f); // high resonance
    voice->cutoffMod.set(0, 0.5f);
    voice->cutoffMod.set(1, 0.2f);
    for (Envelope* envelope : {&voice->ampEnvelope, &voice->dcfEnvelope}) {
        envelope->set(0, 0.01f);
        envelope->set(1, 0.5f);
        envelope->set(2, 0.6f);
        envelope->set(3, 0.3f);
    }

    for (int i = 0; i < blockSize; ++i) {
        buffers.control.notePitch[i] = 4500.0f;
        buffers.control.gate[i] = i == 0 ? 2.0f : 1.0f;
        buffers.control.velocity[i] = 0.8f;
        buffers.control.velocityCurve[i] = 0.8f;
        buffers.control.modWheel[i] = 0.0f;
        buffers.control.pitchBend[i] = 0.0f;
    }
    std::vector<float> left(blockSize), right(blockSize);
    const Voice::Sources sources{{true, true, true}, true};

    for (auto _ : state) {
        voice->render(sources, left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize(left.data());
        buffers.control.gate[0] = 1.0f;
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
    state.counters["ns_per_sample"] = benchmark::Counter(double(state.iterations()) * blockSize * 1e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of audio rendered per second of processing at 44.1 kHz.
    state.counters["realtime_factor"] =
        benchmark::Counter(double(state.iterations()) * blockSize / sampleRate, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(fullChain)->ArgName("block")->Arg(16)->Arg(256)->Arg(512);
