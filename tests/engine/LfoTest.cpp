/*
 * Checks the Lfo's waveforms, note restarts, random sequence and rate changes, and the scaling
 * that PwmDepth applies to its output. The tests rest on a phase ramp that runs from -1 to +1 in
 * one cycle and moves by 2 * speed / rate per sample. The saw puts out this ramp unchanged, so it
 * serves as the phase reference for the other shapes. A gate of constant 0 leaves the ramp
 * undisturbed by notes.
 */
#include "engine/Lfo.h"
#include "engine/PwmDepth.h"

#include "ModuleHarness.h"
#include "support/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <vector>

namespace {

constexpr float kRate = 44100.0f;

// The speed may be set before the rate here, because the Lfo keeps it in hertz and applies it to
// whatever rate follows.
Lfo makeLfo(int waveform, float speed, float mode = 0.0f, float trigger = 0.0f, float rate = kRate)
{
    Lfo lfo;
    lfo.set(Lfo::kWaveform, float(waveform));
    lfo.set(Lfo::kMode, mode);
    lfo.set(Lfo::kTriggerMode, trigger);
    lfo.set(Lfo::kSpeed, speed);
    lfo.setSampleRate(rate);
    return lfo;
}

} // namespace

TEST(Lfo, WaveformsFollowThePhaseRampAtTheSetSpeed)
{
    struct Case {
        const char* name;
        int waveform;
        float low, high;
        std::function<double(double)> shape; // of the phase -1..+1
        double tolerance;
    };
    const Case cases[] = {
        // The degree-10 polynomial overshoots by pi^12/12! = 0.0019 at the trough.
        {"sine", Lfo::kSine, -1.002f, 1.0f, [](double p) { return std::cos(std::numbers::pi * p); }, 0.002},
        {"saw", Lfo::kSaw, -1.0f, 1.0f, [](double p) { return p; }, 0.0},
        {"triangle", Lfo::kTriangle, -0.5f, 0.5f, [](double p) { return std::abs(p) - 0.5; }, 1e-7},
        {"square", Lfo::kSquare, -1.0f, 1.0f, [](double p) { return p > 0 ? 1.0 : -1.0; }, 0.0},
        {"unknown index plays the saw", 7, -1.0f, 1.0f, [](double p) { return p; }, 0.0},
    };
    const std::size_t length = 32768;
    const auto silence = harness::constant(length, 0.0f);
    // Taking the phase from a rendered saw gives the shapes the same accumulated float rounding as
    // the waveform under test, which allows a tolerance of 0 for the saw and square.
    Lfo ramp = makeLfo(Lfo::kSaw, 10.0f);
    const auto phase = harness::render(ramp, length, silence);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lfo lfo = makeLfo(c.waveform, 10.0f);
        const auto out = harness::render(lfo, length, silence);

        double worst = 0.0;
        for (std::size_t i = 0; i < length; ++i) {
            ASSERT_GE(out[i], c.low);
            ASSERT_LE(out[i], c.high);
            worst = std::max(worst, std::abs(out[i] - c.shape(phase[i])));
        }
        EXPECT_LE(worst, c.tolerance);
        // The shape comparison cannot notice a wrong speed, since the reference ramp would be
        // wrong too. The frequency is therefore measured on its own, over about 7.4 cycles.
        EXPECT_NEAR(analysis::dominantFrequency(out, 0, length, kRate), 10.0, 0.05);
    }
}

TEST(Lfo, RestartsOnNotesOnlyInRestartMode)
{
    struct Case {
        const char* name;
        float mode;
        float trigger;
        bool legato;
        bool restarts;
    };
    const Case cases[] = {
        {"restart mode, note from silence", 1.0f, 0.0f, false, true},
        {"restart mode, legato, trigger off", 1.0f, 0.0f, true, false},
        {"restart mode, legato, trigger on", 1.0f, 1.0f, true, true},
        {"free running ignores notes", 0.0f, 1.0f, false, false},
        {"restart mode only at exactly 1.0", 0.99f, 1.0f, false, false},
    };
    const std::size_t length = 3000, note = 1234;
    // The phase range is 2 wide, so 3 Hz moves it by 6 / 44100 = 0.000136 per sample.
    const float increment = 2.0f * 3.0f / kRate;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same held key with and without a note start at `note`.
        std::vector<float> held(length, c.legato ? 1.0f : 0.0f);
        std::vector<float> gate = held;
        gate[note] = 2.0f;
        for (std::size_t i = note + 1; i < length; ++i)
            gate[i] = 1.0f;

        // The reference runs with the same settings but no note start, so it shows what the output
        // would be without a restart.
        Lfo reference = makeLfo(Lfo::kSaw, 3.0f, c.mode, c.trigger);
        Lfo lfo = makeLfo(Lfo::kSaw, 3.0f, c.mode, c.trigger);
        const auto expected = harness::render(reference, length, held);
        const auto out = harness::render(lfo, length, gate);

        EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + note),
                  std::vector<float>(expected.begin(), expected.begin() + note));
        if (c.restarts) {
            // The restart sample has already moved one step on from -1. Without a restart the
            // phase would be about -0.832 here.
            EXPECT_EQ(out[note], -1.0f + increment);
        } else {
            EXPECT_EQ(out, expected);
        }
    }
}

TEST(Lfo, SineRestartsAtItsTrough)
{
    Lfo lfo = makeLfo(Lfo::kSine, 5.0f, 1.0f);
    const auto out = harness::render(lfo, 2000, harness::noteGate(2000, 1500));
    const double increment = 2.0 * 5.0 / kRate;
    // By sample 1499 the free ramp has reached about -0.66, where the sine is near -0.48, so a
    // value next to -1 can only come from the restart.
    EXPECT_NEAR(out[1500], std::cos(std::numbers::pi * (-1.0 + increment)), 0.002);
    EXPECT_LT(out[1500], -0.9999f);
    EXPECT_LT(*std::min_element(out.begin(), out.begin() + 1500), out[1500] + 0.1f) << "was free running before";
    EXPECT_GT(out[1501], out[1500]);
}

TEST(Lfo, RandomStepsOncePerCycleThroughItsOwnSequenceIgnoringNotes)
{
    Lfo lfo = makeLfo(Lfo::kRandom, 1.0f, 1.0f, 1.0f);
    // Changes are due near 44100, 88200 and 132300. Ending 100 samples before 176400 keeps a
    // fourth change out even if rounding makes the cycles a little short.
    const std::size_t length = 4 * 44100 - 100;
    std::vector<float> gate(length, 1.0f);
    for (std::size_t i = 0; i < length; i += 5000)
        gate[i] = 2.0f; // notes that would restart any other waveform
    const auto out = harness::render(lfo, length, gate);

    std::vector<float> values{out[0]};
    std::vector<std::size_t> changes;
    for (std::size_t i = 1; i < length; ++i)
        if (out[i] != out[i - 1]) {
            values.push_back(out[i]);
            changes.push_back(i);
        }
    // Must stop the test on failure, as the lines below index four values and three changes.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], 0.0f);
    EXPECT_NEAR(values[1], 0.018435f, 1e-6f);
    EXPECT_NEAR(values[2], -0.162740f, 1e-6f);
    EXPECT_NEAR(values[3], -0.174088f, 1e-6f);
    // The float phase accumulates a little rounding: allow 0.05 %.
    EXPECT_NEAR(double(changes[0]), 44100.0, 22.0);
    EXPECT_NEAR(double(changes[1] - changes[0]), 44100.0, 22.0);
    EXPECT_NEAR(double(changes[2] - changes[1]), 44100.0, 22.0);
}

TEST(Lfo, SampleRateChangeRestartsThePhaseAndKeepsTheSpeedInHertz)
{
    Lfo lfo = makeLfo(Lfo::kSine, 5.0f);
    // After 1000 samples the phase is about -0.77 and the sine about -0.76, so the value near -1
    // expected after the rate change shows that the phase restarted.
    harness::render(lfo, 1000, harness::constant(1000, 0.0f));
    lfo.setSampleRate(96000.0f);

    const std::size_t length = 1 << 17;
    const auto out = harness::render(lfo, length, harness::constant(length, 0.0f));
    EXPECT_NEAR(out[0], std::cos(std::numbers::pi * (-1.0 + 10.0 / 96000.0)), 0.002);
    EXPECT_NEAR(analysis::dominantFrequency(out, 0, length, 96000.0), 5.0, 0.02);
}

TEST(PwmDepth, ScalesASquareLfoToHalfAmplitude)
{
    Lfo lfo = makeLfo(Lfo::kSquare, 20.0f);
    // 4410 samples hold two whole cycles at 20 Hz, so both levels of the square occur.
    const auto square = harness::render(lfo, 4410, harness::constant(4410, 0.0f));
    PwmDepth pwm;
    pwm.set(0, 0.5f);
    const auto out = harness::render(pwm, square.size(), square);

    // The set reduces the output to its distinct values, so a single sample at a third level fails
    // the test.
    const std::set<float> levels(out.begin(), out.end());
    EXPECT_EQ(levels, (std::set<float>{-0.5f, 0.5f}));
}
