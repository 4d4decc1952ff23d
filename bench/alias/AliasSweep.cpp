// Alias-to-signal ratio of the saw and the pulse over the keyboard: every 6th
// MIDI note from 24 to 120 at 44.1, 48 and 96 kHz. Prints every figure and the
// worst per rate and waveform. Run: build/bench/alias_sweep

#include "engine/BandLimitedOscillator.h"
#include "support/AudioAnalysis.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t kSettle = 44100; // ten time constants of the integrator leak
constexpr std::size_t kSize = std::size_t(1) << 16;
constexpr int kBlock = 256;
constexpr float kPulseOffset = 0.13f; // a 63 % pulse: even and odd harmonics

double aliasDb(float waveform, float rate, int note)
{
    BandLimitedOscillator osc;
    osc.setSampleRate(rate);
    osc.set(BandLimitedOscillator::kWaveform, waveform);
    const std::vector<float> pitch(kBlock, float(note * 100));
    const std::vector<float> pwm(kBlock, waveform == 1.0f ? kPulseOffset : 0.0f);
    std::vector<float> out(kSettle + kSize);
    for (std::size_t start = 0; start < out.size(); start += kBlock) {
        const float* in[] = {pitch.data(), pwm.data()};
        float* outs[] = {out.data() + start};
        osc.process(in, outs, int(std::min<std::size_t>(kBlock, out.size() - start)));
    }
    return analysis::aliasToSignalDb(out, kSettle, kSize, osc.tableFrequency(note * 100), rate);
}

} // namespace

int main()
{
    const float rates[] = {44100.0f, 48000.0f, 96000.0f};
    const struct {
        float value;
        const char* name;
    } waveforms[] = {{0.0f, "saw"}, {1.0f, "pulse"}};

    std::printf("%-6s %-6s", "rate", "wave");
    for (int note = 24; note <= 120; note += 6)
        std::printf(" %6d", note);
    std::printf("   worst (note)\n");
    for (const float rate : rates) {
        for (const auto& w : waveforms) {
            std::printf("%-6.1f %-6s", rate / 1000.0f, w.name);
            double worst = -1e9;
            int worstNote = 0;
            for (int note = 24; note <= 120; note += 6) {
                const double db = aliasDb(w.value, rate, note);
                std::printf(" %6.1f", db);
                if (db > worst) {
                    worst = db;
                    worstNote = note;
                }
            }
            std::printf("   %6.1f dB (%d)\n", worst, worstNote);
        }
    }
    return 0;
}
