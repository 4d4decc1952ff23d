// The whole voice chain at its most expensive: three pulse oscillators with
// pulse-width modulation, noise, and a resonant filter swept by its envelope.

#include "core/EngineBuffers.h"
#include "core/Voice.h"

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
        voice->oscillator[i].set(BandLimitedOscillator::kWaveform, float(BandLimitedOscillator::kPulse));
        voice->oscillator[i].set(BandLimitedOscillator::kTranspose, float(i * 7)); // semitones
        voice->oscillator[i].set(BandLimitedOscillator::kFineTune, float(i * 3));  // cents
        voice->pwmDepth[i].set(PwmDepth::kDepth, 0.25f);
        voice->pitchMod[i].set(PitchMod::kLfoDepth, 10.0f);
        voice->mixer.set(Mixer::levelOf(i), 0.5f);
        voice->mixer.set(Mixer::switchOf(i), 1.0f);
    }
    voice->mixer.set(Mixer::kNoiseLevel, 0.2f);
    voice->mixer.set(Mixer::kNoiseOn, 1.0f);
    voice->oscLfo.set(Lfo::kSpeed, 5.0f);
    voice->dcfLfo.set(Lfo::kSpeed, 0.3f);
    voice->dcf.set(Dcf::kCutoff, 0.4f);
    voice->dcf.set(Dcf::kResonance, 0.85f); // high
    voice->cutoffMod.set(CutoffMod::kEnvDepth, 0.5f);
    voice->cutoffMod.set(CutoffMod::kLfoDepth, 0.2f);
    for (Envelope* envelope : {&voice->ampEnvelope, &voice->dcfEnvelope}) {
        envelope->set(Envelope::kAttackTime, 0.01f);
        envelope->set(Envelope::kDecayTime, 0.5f);
        envelope->set(Envelope::kSustainLevel, 0.6f);
        envelope->set(Envelope::kReleaseTime, 0.3f);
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
