// The voice against its plain chain: every module run on every block, the
// mixer clearing its buffer before adding, the cutoff offset summed over all
// five sources, the pitch and pulse-width inputs always scaling the LFO. Whatever the voice leaves out (a source read at depth zero, an
// LFO nobody reads) must leave the output and the state where the plain chain
// puts them, through settings that switch the shortcuts on and off mid-note.

#include "core/EngineBuffers.h"
#include "core/Voice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::vector<std::vector<int>> kBlockPatterns = {
    {1}, {7}, {256}, {4096}, {1, 7, 64, 65, 255, 256, 300, 4096, 13, 2},
};

constexpr int kMaxBlock = 4096;

struct Settings {
    std::string name;
    float mixLevels[4];
    bool mixOn[4];
    float cutoffDepths[5]; // envelope, LFO, wheel, velocity, bend (the module's selectors)
    int dcfLfoWaveform;
    float dcfLfoMode;
    std::size_t length;
    float oscLfoDepths[3] = {0.08f, 12.0f, 0.0f}; // oscillator 1's PWM, oscillator 2's vibrato and wheel vibrato
};

// The modules in the voice's order, nothing skipped; the pitch and pulse-width
// inputs in their plain form, with the depths the session sets.
void renderPlain(Voice& v, const EngineBuffers& b, const Voice::Sources& sources, const Settings& s, int n)
{
    const ControlBuffers& c = b.control;
    const float* glideIn[] = {c.notePitch, c.gate};
    v.glide.process(glideIn, &b.glidePitch, n);
    const float* gateIn[] = {c.gate};
    v.oscLfo.process(gateIn, &b.oscLfoOut, n);
    v.dcfLfo.process(gateIn, &b.dcfLfoOut, n);
    const float vibrato[3] = {0.0f, s.oscLfoDepths[1], 0.0f};
    const float wheelVibrato[3] = {0.0f, s.oscLfoDepths[2], 0.0f};
    const float pwm[3] = {s.oscLfoDepths[0], 0.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        if (!sources.oscillatorOn[i])
            continue;
        for (int k = 0; k < n; ++k) {
            // Bend ranges are left at zero.
            b.oscPitch[i][k] = b.glidePitch[k] + b.oscLfoOut[k] * (vibrato[i] + c.modWheel[k] * wheelVibrato[i]) +
                               c.pitchBend[k] * 0.0f;
            b.pwm[i][k] = b.oscLfoOut[k] * pwm[i];
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (!sources.oscillatorOn[i])
            continue;
        const float* oscIn[] = {b.oscPitch[i], b.pwm[i]};
        v.oscillator[i].process(oscIn, &b.oscOut[i], n);
    }
    if (sources.noiseOn)
        v.noise.process(nullptr, &b.noiseOut, n);
    Envelope::processPair(v.ampEnvelope, v.dcfEnvelope, c.gate, b.ampEnvOut, b.dcfEnvOut, n);
}

void apply(Voice& v, const Settings& s)
{
    for (int k = 0; k < 4; ++k) {
        v.mixer.set(k, s.mixLevels[k]);
        v.mixer.set(4 + k, s.mixOn[k] ? 1.0f : 0.0f);
    }
    for (int d = 0; d < 5; ++d)
        v.cutoffMod.set(d, s.cutoffDepths[d]);
    v.dcfLfo.set(Lfo::kWaveform, float(s.dcfLfoWaveform));
    v.dcfLfo.set(Lfo::kMode, s.dcfLfoMode);
    v.pwmDepth[0].set(0, s.oscLfoDepths[0]);
    v.pitchMod[1].set(0, s.oscLfoDepths[1]);
    v.pitchMod[1].set(2, s.oscLfoDepths[2]);
}

void setUp(Voice& v, const EngineBuffers& b)
{
    v.wireBuffers(b);
    v.setSampleRate(44100.0f);
    v.oscillator[0].set(0, 1.0f); // pulse
    v.oscillator[0].set(3, 0.6f);
    v.oscillator[1].set(0, 0.0f); // saw
    v.oscillator[1].set(1, 7.0f);
    v.oscLfo.set(Lfo::kSpeed, 5.3f);
    v.dcfLfo.set(Lfo::kSpeed, 3.1f);
    v.dcfLfo.set(Lfo::kTriggerMode, 1.0f);
    v.dcf.set(Dcf::kCutoff, 0.45f);
    v.dcf.set(Dcf::kResonance, 0.4f);
    for (Envelope* e : {&v.ampEnvelope, &v.dcfEnvelope}) {
        e->set(Envelope::kAttackTime, 0.002f);
        e->set(Envelope::kDecayTime, 0.3f);
        e->set(Envelope::kSustainLevel, 0.4f);
        e->set(Envelope::kReleaseTime, 0.2f);
    }
    v.outputAmp.set(0, 0.8f);
    v.dcf.reset();
}

// Notes of 6000 samples with gaps of 1500, a legato note among them; the wheel
// and the bend move so every cutoff source has something to add.
void fillControls(const ControlBuffers& c, std::size_t at, int n)
{
    for (int i = 0; i < n; ++i) {
        const std::size_t t = at + std::size_t(i);
        const std::size_t inNote = t % 7500;
        const bool legato = t % 15000 == 3000;
        c.gate[i] = inNote == 0 ? 2.0f : legato ? 2.0f : inNote < 6000 ? 1.0f : 0.0f;
        c.notePitch[i] = float(3600 + 100 * ((t / 7500) % 24) + (t % 15000 >= 3000 ? 700 : 0));
        c.velocity[i] = 0.7f;
        c.velocityCurve[i] = 0.8f;
        c.modWheel[i] = float(t % 20000) / 20000.0f;
        c.pitchBend[i] = float(int(t % 9000) - 4500) / 4500.0f;
    }
}

TEST(VoiceMatchesReference, LeftOutWorkChangesNoBitThroughSettingsSwitchingIt)
{
    // The cutoff depths in the module's selector order: envelope, LFO, wheel, velocity, bend.
    const std::vector<Settings> session = {
        {"all sources", {1.0f, 0.7f, 0, 0}, {true, true, false, false}, {0.3f, 0.5f, 0.2f, 0.1f, 0.05f}, 0, 0.0f, 20000},
        {"LFO depth zero", {1.0f, 0.7f, 0, 0}, {true, true, false, false}, {0.3f, 0.0f, 0.2f, 0.1f, 0.05f}, 0, 0.0f, 17000},
        {"LFO back", {1.0f, 0.7f, 0, 0}, {true, true, false, false}, {0.3f, 0.6f, 0.0f, 0.0f, 0.0f}, 0, 0.0f, 9000},
        {"only the envelope", {1.0f, 0, 0, 0}, {true, false, false, false}, {0.23f, 0, 0, 0, 0}, 2, 0.0f, 21000},
        {"restarting LFO unread", {1.0f, 0, 0, 0}, {true, false, false, false}, {0.23f, 0, 0, 0, 0}, 3, 1.0f, 16000},
        {"restarting LFO read", {1.0f, 0, 0, 0}, {true, false, false, false}, {0.23f, -0.4f, 0, 0, 0}, 3, 1.0f, 16000},
        {"random LFO unread", {0.5f, 0.5f, 0, 0}, {true, true, false, false}, {0, 0, 0, 0, 0.3f}, 4, 0.0f, 30000},
        {"random LFO read", {0.5f, 0.5f, 0, 0}, {true, true, false, false}, {0, 0.5f, 0, 0, 0.3f}, 4, 0.0f, 12000},
        {"no source at all", {0, 0, 0, 0}, {false, false, false, false}, {0, 0, 0, 0, 0}, 1, 0.0f, 5000},
        {"saw LFO read", {1.0f, 0.7f, 0, 0}, {true, true, false, false}, {-0.5f, 0.8f, 0, 0.2f, 0}, 1, 0.0f, 15000},
        {"no vibrato, no PWM", {1.0f, 0.7f, 0, 0}, {true, true, false, false}, {0.3f, 0.5f, 0, 0, 0}, 0, 0.0f, 14000,
         {0.0f, 0.0f, 0.0f}},
        {"wheel vibrato only", {1.0f, 0.7f, 0, 0}, {true, true, false, false}, {0.3f, 0.5f, 0, 0, 0}, 0, 0.0f, 9000,
         {0.0f, 0.0f, 40.0f}},
        {"neither LFO read", {1.0f, 0.7f, 0, 0}, {true, true, false, false}, {0.3f, 0, 0, 0, 0}, 2, 0.0f, 13000,
         {0.0f, 0.0f, 0.0f}},
        {"PWM back", {1.0f, 0.7f, 0, 0}, {true, true, false, false}, {0.3f, 0, 0, 0, 0}, 2, 0.0f, 8000,
         {0.2f, 0.0f, 0.0f}},
    };
    for (const auto& pattern : kBlockPatterns) {
        EngineBuffers fastBuffers, plainBuffers;
        ASSERT_TRUE(fastBuffers.allocate(kMaxBlock));
        ASSERT_TRUE(plainBuffers.allocate(kMaxBlock));
        Voice fast, plain;
        setUp(fast, fastBuffers);
        setUp(plain, plainBuffers);
        std::vector<float> fastOut(kMaxBlock), plainOut(kMaxBlock), mixRef(kMaxBlock), offsetRef(kMaxBlock);
        std::size_t at = 0;
        std::size_t block = 0;
        for (const Settings& s : session) {
            apply(fast, s);
            apply(plain, s);
            Voice::Sources sources;
            sources.oscillatorOn[0] = sources.oscillatorOn[1] = true;
            for (std::size_t done = 0; done < s.length;) {
                const int n = int(std::min<std::size_t>(std::size_t(pattern[block++ % pattern.size()]), s.length - done));
                fillControls(fastBuffers.control, at, n);
                fillControls(plainBuffers.control, at, n);
                std::fill(fastOut.begin(), fastOut.end(), 0.0f);
                std::fill(plainOut.begin(), plainOut.end(), 0.0f);
                fast.render(sources, fastOut.data(), nullptr, n);

                // The plain chain, then the plain mixer and the plain cutoff sum,
                // then the filter and the output stage as the voice runs them.
                renderPlain(plain, plainBuffers, sources, s, n);
                const EngineBuffers& b = plainBuffers;
                const float* mixIn[] = {b.oscOut[0], b.oscOut[1], b.oscOut[2], b.noiseOut};
                for (int i = 0; i < n; ++i) {
                    float sum = 0.0f;
                    for (int k = 0; k < 4; ++k)
                        if (s.mixOn[k])
                            sum += mixIn[k][i] * s.mixLevels[k];
                    b.mixOut[i] = sum;
                }
                const float* d = s.cutoffDepths;
                for (int i = 0; i < n; ++i)
                    b.cutoffOffset[i] = b.dcfEnvOut[i] * d[0] + b.dcfLfoOut[i] * d[1] + b.control.velocity[i] * d[3] +
                                        b.control.modWheel[i] * d[2] + b.control.pitchBend[i] * d[4];
                const float* dcfIn[] = {b.mixOut, b.cutoffOffset};
                plain.dcf.process(dcfIn, &b.dcfOut, n);
                const float* ampIn[] = {b.dcfOut, b.ampEnvOut, b.control.velocityCurve};
                float* ampOut[] = {plainOut.data(), nullptr};
                plain.outputAmp.process(ampIn, ampOut, n);

                const std::string where = s.name + ", sample " + std::to_string(at) + ", first block " +
                                          std::to_string(pattern[0]);
                ASSERT_EQ(std::memcmp(fastOut.data(), plainOut.data(), sizeof(float) * std::size_t(n)), 0) << where;
                ASSERT_EQ(std::memcmp(fastBuffers.mixOut, plainBuffers.mixOut, sizeof(float) * std::size_t(n)), 0)
                    << where;
                done += std::size_t(n);
                at += std::size_t(n);
            }
        }
        // Both LFOs, read or not, ended where the plain ones did.
        const float* gateIn[] = {fastBuffers.control.gate};
        fast.dcfLfo.process(gateIn, &fastBuffers.dcfLfoOut, 64);
        plain.dcfLfo.process(gateIn, &plainBuffers.dcfLfoOut, 64);
        EXPECT_EQ(std::memcmp(fastBuffers.dcfLfoOut, plainBuffers.dcfLfoOut, sizeof(float) * 64), 0);
        fast.oscLfo.process(gateIn, &fastBuffers.oscLfoOut, 64);
        plain.oscLfo.process(gateIn, &plainBuffers.oscLfoOut, 64);
        EXPECT_EQ(std::memcmp(fastBuffers.oscLfoOut, plainBuffers.oscLfoOut, sizeof(float) * 64), 0);
    }
}

} // namespace
