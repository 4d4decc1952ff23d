// The factory bank as a player hears it: every program is played through the
// built library at the pitch it is meant for, with a note of velocity 127, and
// measured. Beside the level checks, each program must show a property its name
// promises (a low fundamental for a bass, a fast decay for a pluck, a slow
// moving pad, the intervals of a named chord...).

#include "HomeNote.h"
#include "programs/ParameterTable.h"
#include "support/AudioAnalysis.h"
#include "support/FakeHost.h"
#include "vst2/Vst2Abi.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace vst;
using presets::Register;
using presets::registerOf;

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr int kPrograms = 64;

struct Measured {
    std::string name;
    std::array<float, 62> values{};
    double peak = 0;
    double level = 0;        // RMS of the loudest 100 ms of the held note
    double fundamental = 0;  // Hz
    double attack = 0;       // s until the 10 ms RMS first reaches 90 % of its maximum
    // Keeps 1e9 when the level never drops that far, so a sustained sound fails an upper limit on
    // it.
    double fall20 = 1e9;     // s from that maximum to 20 dB below it, while held
    double centroidRatio = 1; // spread of the spectral centroid over the held note
    double lowShareDb = 0;   // energy below 150 Hz against the whole
};

// Ignores case by lowering copies of both strings. A part also matches inside a longer word, as
// "Rand" does in "Grand".
bool contains(const std::string& name, const char* part)
{
    std::string a = name, b = part;
    std::transform(a.begin(), a.end(), a.begin(), ::tolower);
    std::transform(b.begin(), b.end(), b.begin(), ::tolower);
    return a.find(b) != std::string::npos;
}

// Windows do not overlap, and a remainder shorter than size is dropped.
std::vector<double> windowRms(const std::vector<float>& x, std::size_t begin, std::size_t end, std::size_t size)
{
    std::vector<double> out;
    for (std::size_t start = begin; start + size <= end; start += size)
        out.push_back(analysis::rms(x, start, start + size));
    return out;
}

// The mean frequency weighted by power: equal power in bins 10 and 20 gives 15 * binHz. Bin 0 is
// left out so that a DC offset cannot pull the result down; silence gives 0.
double centroid(const std::vector<double>& power, double binHz)
{
    double total = 0, moment = 0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        total += power[k];
        moment += power[k] * double(k) * binHz;
    }
    return total > 0 ? moment / total : 0;
}

// The lowest spectral peak within 20 dB of the strongest, above 20 Hz.
double fundamental(const std::vector<double>& power, double binHz)
{
    // With 8192 points a bin is 5.38 Hz wide, so the search starts at bin 3. The minimum of 2
    // keeps the neighbour k - 1 off the DC bin.
    const auto first = std::max<std::size_t>(2, std::size_t(20 / binHz));
    const double strongest = *std::max_element(power.begin() + long(first), power.end());
    // These are powers, so a factor of 0.01 is 20 dB. The loop stops one bin early because each
    // candidate is compared with both neighbours.
    for (std::size_t k = first; k + 1 < power.size(); ++k)
        if (power[k] >= strongest * 0.01 && power[k] >= power[k - 1] && power[k] >= power[k + 1])
            return double(k) * binHz;
    return 0;
}

// The audio must cover heldSeconds, and the held part must be at least 8192 samples long or the
// subtraction that places the spectrum wraps around. The shortest hold used here, 1.5 s, is 66150
// samples.
Measured measure(const std::vector<float>& x, double heldSeconds)
{
    Measured m;
    const auto held = std::size_t(heldSeconds * kRate);
    // 10 ms at kRate, so attack and fall20 move in steps of 0.01 s; this must change together with
    // the sample rate.
    const std::size_t ten = 441;
    const auto envelope = windowRms(x, 0, held, ten);
    const auto top = std::max_element(envelope.begin(), envelope.end());
    // The peak is taken over the release as well; the other measurements use the held part only.
    m.peak = analysis::peak(x);
    for (std::size_t i = 0; i < envelope.size(); ++i)
        if (envelope[i] >= 0.9 * *top) {
            // Counts to the end of the window: a sound that is loud at once gets 0.01, and the
            // sixth window is the first to give more than 0.05.
            m.attack = double(i + 1) * 0.01;
            break;
        }
    // Starts at the loudest window so that the quiet windows of a slow attack do not count as a
    // fall. These are amplitudes, so 20 dB is a factor of 0.1.
    for (auto it = top; it != envelope.end(); ++it)
        if (*it < *top * 0.1) {
            m.fall20 = double(it - top) * 0.01;
            break;
        }
    // Slides a span of ten windows along in 10 ms steps. Squares are averaged, not the RMS values
    // themselves, which gives the true RMS of the 100 ms.
    for (std::size_t i = 0; i + 10 <= envelope.size(); ++i) {
        double sum = 0;
        for (std::size_t k = i; k < i + 10; ++k)
            sum += envelope[k] * envelope[k];
        m.level = std::max(m.level, std::sqrt(sum / 10));
    }
    const std::size_t size = 8192;
    // Starts after the attack, but no earlier than 50 ms, and early enough that all 8192 samples
    // fall before the release. For a 1.5 s hold the latest start is sample 57958.
    const auto begin = std::min(std::max(std::size_t(m.attack * kRate), std::size_t(0.05 * kRate)), held - size);
    const auto power = analysis::powerSpectrum(x, begin, size);
    const double binHz = kRate / double(size);
    m.fundamental = fundamental(power, binHz);
    double low = 0, all = 0;
    for (std::size_t k = 1; k < power.size(); ++k) {
        all += power[k];
        low += double(k) * binHz <= 150 ? power[k] : 0;
    }
    // 0 dB means all the energy is low, -20 dB means a hundredth of it. The floors keep silence
    // from producing a logarithm of zero or a division by zero.
    m.lowShareDb = 10 * std::log10(std::max(low, 1e-30) / std::max(all, 1e-30));
    double lowest = 1e30, highest = 0;
    // Looks at 2048 samples every 100 ms, beginning at 50 ms; a 1.5 s hold gives 15 spectra.
    for (auto start = std::size_t(0.05 * kRate); start + 2048 < held; start += std::size_t(0.1 * kRate)) {
        const double c = centroid(analysis::powerSpectrum(x, start, 2048), kRate / 2048);
        lowest = std::min(lowest, c);
        highest = std::max(highest, c);
    }
    // A spectrum that stands still gives 1. The floor covers a silent frame, whose centroid is 0.
    m.centroidRatio = highest / std::max(lowest, 1e-9);
    return m;
}

class FactoryProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        void* handle = dlopen(KESTU_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto create = reinterpret_cast<AEffect* (*)(HostCallback)>(dlsym(handle, "VSTPluginMain"));
        ASSERT_NE(create, nullptr);
        results = new std::vector<Measured>(kPrograms);
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        // A fresh instance per program, as a host loading it would have: the
        // oscillators, LFOs and noise run freely across programs, so what an
        // earlier program left behind would move the peaks by a decibel or so.
        for (int slot = 0; slot < kPrograms; ++slot) {
            FakeHost host;
            AEffect* effect = create(&FakeHost::callback);
            ASSERT_NE(effect, nullptr);
            auto dispatch = [effect](VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
                return effect->dispatcher(effect, opcode, index, value, ptr, opt);
            };
            dispatch(effOpen, 0, 0, nullptr, 0);
            dispatch(effSetSampleRate, 0, 0, nullptr, float(kRate));
            dispatch(effSetBlockSize, 0, kBlock, nullptr, 0);
            dispatch(effSetProgram, 0, slot, nullptr, 0);
            dispatch(effMainsChanged, 0, 1, nullptr, 0);
            dispatch(effStartProcess, 0, 0, nullptr, 0);
            const Register reg = registerOf(slot);
            const int key = presets::homeKeyOf(reg);
            const auto heldFrames = long(presets::homeHeldSecondsOf(reg) * kRate);
            const auto totalFrames = heldFrames + long(0.5 * kRate);
            std::vector<float> audio;
            for (long start = 0; start < totalFrames; start += kBlock) {
                MidiBlock midi;
                if (start == 0)
                    midi.noteOn(0, key, 127);
                if (heldFrames >= start && heldFrames < start + kBlock)
                    midi.noteOff(int(heldFrames - start), key);
                dispatch(effProcessEvents, 0, 0, midi.list(), 0);
                effect->processReplacing(effect, nullptr, outputs, kBlock);
                audio.insert(audio.end(), left.begin(), left.end());
            }
            Measured& m = (*results)[std::size_t(slot)];
            m = measure(audio, presets::homeHeldSecondsOf(reg));
            char name[kVstMaxProgNameLen + 1] = {};
            dispatch(effGetProgramName, 0, 0, name, 0);
            m.name = name;
            for (int i = 0; i < parameters::count; ++i)
                m.values[std::size_t(i)] = effect->getParameter(effect, i);
            dispatch(effStopProcess, 0, 0, nullptr, 0);
            dispatch(effMainsChanged, 0, 0, nullptr, 0);
            dispatch(effClose, 0, 0, nullptr, 0);
        }
        dlclose(handle);
    }
    static void TearDownTestSuite()
    {
        delete results;
        results = nullptr;
    }

    static std::vector<Measured>* results;
};

std::vector<Measured>* FactoryProgramTest::results = nullptr;

// Transpositions, in semitones, of the oscillators that are switched on.
std::vector<int> sounding(const Measured& m)
{
    // Each oscillator has six parameters: its switch is at 5, 11 or 17 and its transposition at 2,
    // 8 or 14. A value of 0.5 is no shift, 0.75 is 12 semitones up, and the range is -24 to 24.
    std::vector<int> out;
    for (int osc = 0; osc < 3; ++osc)
        if (m.values[std::size_t(5 + 6 * osc)] >= 0.5f)
            out.push_back(int(std::lround((m.values[std::size_t(2 + 6 * osc)] - 0.5) * 48)));
    std::sort(out.begin(), out.end());
    return out;
}

// Any two oscillators may form the interval, not just a pair with the lowest: {0, 4, 7} has 4 and
// 7, and also 3.
bool hasInterval(const std::vector<int>& semis, int interval)
{
    for (int a : semis)
        for (int b : semis)
            if (b - a == interval)
                return true;
    return false;
}

} // namespace

// Program 0's values are fixed, and it is loud for its peaks (+3 dBFS at the
// top of the keyboard). A program whose peaks are high for its level (a
// pluck's attack, resonant saws that can all meet in phase) is held to full
// scale for any phase relation (PhaseRelationPeakTest.cpp), which keeps the
// loudest of those up to 8 dB below program 0.
constexpr double kMostAbove = 6.0;
constexpr double kMostBelow = 8.0;

TEST_F(FactoryProgramTest, EveryProgramSoundsAtABalancedLevelWithoutClipping)
{
    ASSERT_NE(results, nullptr);
    const double reference = analysis::toDb((*results)[0].level);
    for (int slot = 0; slot < kPrograms; ++slot) {
        const Measured& m = (*results)[std::size_t(slot)];
        SCOPED_TRACE(std::to_string(slot) + " " + m.name);
        EXPECT_GT(analysis::toDb(m.level), -60.0) << "silent";
        EXPECT_LE(m.peak, 0.9);
        EXPECT_LE(analysis::toDb(m.level) - reference, kMostAbove);
        EXPECT_GE(analysis::toDb(m.level) - reference, -kMostBelow);
        EXPECT_FLOAT_EQ(m.values[parameters::kFormatMarker], 1.0f) << "a selected factory program carries the current format marker";
    }
}

TEST_F(FactoryProgramTest, ProgramsShowWhatTheirNamesPromise)
{
    ASSERT_NE(results, nullptr);
    for (int slot = 0; slot < kPrograms; ++slot) {
        const Measured& m = (*results)[std::size_t(slot)];
        const std::string& n = m.name;
        SCOPED_TRACE(std::to_string(slot) + " " + n);
        if (registerOf(slot) == Register::Bass) {
            EXPECT_LT(m.fundamental, 200.0) << "a bass sits low";
        }
        if (contains(n, "Pluck") || contains(n, "Blipp") || contains(n, "Clavish")) {
            EXPECT_LE(m.fall20, 0.3) << "falls by 20 dB within 300 ms";
        }
        if (contains(n, "Pad") || contains(n, "Strings") || contains(n, "Svep") || contains(n, "Sweep")) {
            EXPECT_GT(m.attack, 0.05) << "fades in";
            EXPECT_GT(m.centroidRatio, 1.3) << "the spectrum moves";
        }
        if (contains(n, "Hp")) {
            EXPECT_NE(m.values[parameters::kDcfType], 0.0f) << "high-pass filter";
            EXPECT_LT(m.lowShareDb, -20.0) << "little energy below 150 Hz";
        }
        if (contains(n, "Rezo") || contains(n, "HiQ")) {
            EXPECT_GE(m.values[parameters::kResonance], 0.6f) << "high resonance";
        }
        if (contains(n, "Noise")) {
            EXPECT_GE(m.values[parameters::kNoiseOn], 0.5f) << "noise on";
        }
        if (contains(n, "Rand") || contains(n, "Nyos") || contains(n, "Noise")) {
            EXPECT_TRUE(m.values[parameters::kOscLfoWaveform] == 0.04f || m.values[parameters::kDcfLfoWaveform] == 0.04f) << "a random LFO";
        }
        if (contains(n, "Pwm")) {
            bool modulated = false;
            for (int osc = 0; osc < 3; ++osc)
                modulated = modulated || (m.values[std::size_t(5 + 6 * osc)] >= 0.5f &&
                                          m.values[std::size_t(6 * osc)] != 0.0f && m.values[std::size_t(21 + osc)] > 0);
            EXPECT_TRUE(modulated) << "a pulse oscillator with pulse-width modulation";
        }
        if (contains(n, "Pulse") || contains(n, "Square") || contains(n, "Squre")) {
            EXPECT_NE(m.values[parameters::kOsc1Waveform], 0.0f) << "oscillator 1 plays a pulse";
        }
    }
}

TEST_F(FactoryProgramTest, NamedChordsAndIntervalsAreTheOscillatorTranspositions)
{
    ASSERT_NE(results, nullptr);
    struct Case {
        const char* part;
        std::vector<int> intervals; // above the lowest sounding oscillator
    };
    // Checked in this order; the first part found in a name decides.
    const std::vector<Case> cases{
        {"MinMaj7", {3, 11}}, {"Maj7", {4, 11}}, {"Minor", {3, 7}}, {"Major", {4, 7}},
        {"Quint", {7}},       {"Octav", {12}},
    };
    int checked = 0;
    for (int slot = 0; slot < kPrograms; ++slot) {
        const Measured& m = (*results)[std::size_t(slot)];
        for (const Case& c : cases) {
            if (!contains(m.name, c.part))
                continue;
            SCOPED_TRACE(std::to_string(slot) + " " + m.name);
            const auto semis = sounding(m);
            for (int interval : c.intervals)
                EXPECT_TRUE(hasInterval(semis, interval)) << c.part << " needs " << interval << " semitones";
            // Counts a program once, whether or not its intervals were right, because the loop
            // stops at the first matching part.
            ++checked;
            break;
        }
    }
    // Without this count, renamed programs could match no part at all and the test would pass with
    // nothing checked.
    EXPECT_EQ(checked, 9) << "programs with an interval in their name";
}
