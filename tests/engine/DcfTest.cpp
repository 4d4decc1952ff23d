#include "engine/Dcf.h"
#include "engine/DcfCoefficients.h"

#include "ModuleHarness.h"
#include "core/DenormalsFlushed.h"
#include "support/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

struct Settings {
    int type = Dcf::kLowPass;
    float cutoff = 0.5f;
    float resonance = 0.0f;
    float norm = 0.0f;
    double rate = kRate;
};

Dcf makeDcf(const Settings& s)
{
    Dcf dcf;
    dcf.setSampleRate(float(s.rate));
    dcf.set(Dcf::kType, float(s.type));
    dcf.set(Dcf::kCutoff, s.cutoff);
    dcf.set(Dcf::kResonance, s.resonance);
    dcf.set(Dcf::kNorm, s.norm);
    dcf.reset();
    return dcf;
}

std::vector<float> filter(Dcf& dcf, const std::vector<float>& in, float offset = 0.0f)
{
    return harness::render(dcf, in.size(), in, harness::constant(in.size(), offset));
}

// Frequency of cutoff step k of the table.
double stepFrequency(int k) { return 20.0 * std::pow(2.0, k * 29.0 / 24576.0); }

float stepCutoff(int k) { return float(k / 8191.0); }

// Steady-state gain for a sine, measured over whole periods after the
// resonance has settled.
double sineGain(Dcf& dcf, double frequency, double rate)
{
    const double period = rate / frequency;
    const std::size_t settle = std::size_t(std::max(4.0 * rate, 40.0 * period));
    const std::size_t measure = std::size_t(std::round(std::ceil(rate / 2 / period) * period));
    const auto out = filter(dcf, harness::sine(settle + measure, frequency, rate));
    return analysis::amplitudeAt(out, settle, measure, frequency, rate);
}

std::vector<float> noise(std::size_t length)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(length);
    for (float& v : x)
        v = uniform(random);
    return x;
}

} // namespace

TEST(Dcf, PassesItsPassbandAtUnityAndRejectsItsStopbandWithNormOff)
{
    struct Case {
        const char* name;
        int type;
        bool nyquist; // alternating +-1 instead of a constant 1
        double expected;
        double tolerance;
    };
    const Case cases[] = {
        {"low-pass passes DC", Dcf::kLowPass, false, 1.0, 1e-3},
        // Not below 1e-3: the alternating denormal offset leaves a floor around -70 dB here.
        {"high-pass rejects DC", Dcf::kHighPass, false, 0.0, 1e-3},
        {"high-pass passes half the rate", Dcf::kHighPass, true, 1.0, 1e-3},
        {"low-pass rejects half the rate by 40 dB", Dcf::kLowPass, true, 0.0, 0.01},
    };
    for (const Case& c : cases)
        for (const float cutoff : {0.3f, 0.7f})
            for (const float resonance : {0.0f, 0.8f}) {
                SCOPED_TRACE(::testing::Message() << c.name << ", cutoff " << cutoff << ", resonance " << resonance);
                Dcf dcf = makeDcf({.type = c.type, .cutoff = cutoff, .resonance = resonance});
                std::vector<float> in(44100, 1.0f);
                if (c.nyquist)
                    for (std::size_t i = 1; i < in.size(); i += 2)
                        in[i] = -1.0f;
                const auto out = filter(dcf, in);
                EXPECT_NEAR(analysis::rms(out, in.size() - 4096), c.expected, c.tolerance);
            }
}

TEST(Dcf, NormHoldsUnitGainAtThePoleFrequencyWhateverTheResonance)
{
    struct Case {
        const char* name;
        float cutoff;
        double frequency;
        double rate;
    };
    const Case cases[] = {
        {"cutoff 0 is 20 Hz", 0.0f, 20.0, kRate},
        {"about 100 Hz", stepCutoff(1968), stepFrequency(1968), kRate},
        {"about 1 kHz", stepCutoff(4783), stepFrequency(4783), kRate},
        {"about 3 kHz", stepCutoff(6126), stepFrequency(6126), kRate},
        // At 44.1 kHz the 6th-order cosine is too coarse up there; at 96 kHz it is not.
        {"cutoff 1 is 16241.7 Hz", 1.0f, 16241.7, 96000.0},
    };
    for (const Case& c : cases)
        for (const int type : {Dcf::kLowPass, Dcf::kHighPass})
            for (const float resonance : {0.0f, 0.5f, 1.0f}) {
                SCOPED_TRACE(::testing::Message() << c.name << (type == Dcf::kLowPass ? ", low-pass" : ", high-pass")
                                                  << ", resonance " << resonance);
                Dcf dcf = makeDcf({.type = type, .cutoff = c.cutoff, .resonance = resonance, .norm = 1.0f, .rate = c.rate});
                // 0.15 dB: at 20 Hz the high-pass gain divides by cos(2w) - 1 = -4e-6 in float.
                EXPECT_NEAR(analysis::toDb(sineGain(dcf, c.frequency, c.rate)), 0.0, 0.15);
            }
}

// With q = 20 the peak is narrow, so the unit gain above pins the table's
// frequencies: one percent off the pole already loses most of a decibel.
TEST(Dcf, ResonantPeakIsNarrowEnoughToPinThePoleFrequency)
{
    for (const int type : {Dcf::kLowPass, Dcf::kHighPass})
        for (const double detune : {0.99, 1.01}) {
            Dcf dcf = makeDcf({.type = type, .cutoff = 0.0f, .resonance = 1.0f, .norm = 1.0f});
            EXPECT_LT(analysis::toDb(sineGain(dcf, 20.0 * detune, kRate)), -0.8) << type << " " << detune;
        }
}

TEST(Dcf, CutoffGlidesWithASevenHundredSampleTimeConstant)
{
    Dcf dcf = makeDcf({.cutoff = 0.0f});
    EXPECT_EQ(dcf.currentSmoothedCutoff(), 0.0f);
    dcf.set(Dcf::kCutoff, 1.0f);
    filter(dcf, harness::constant(702, 0.0f));
    EXPECT_NEAR(dcf.currentSmoothedCutoff(), 0.632, 0.003);
}

TEST(Dcf, OffsetsPastTheTableEndsHoldTheEndCoefficients)
{
    struct Case {
        const char* name;
        float cutoff;
        float startOffset, endOffset; // ramped across the render
        int type;
    };
    const Case cases[] = {
        {"below the bottom", 0.0f, -0.01f, -2.0f, Dcf::kLowPass},
        {"above the top", 1.0f, 0.01f, 3.0f, Dcf::kLowPass},
        {"above the top, high-pass", 1.0f, 0.5f, 0.2f, Dcf::kHighPass},
    };
    const auto in = noise(4096);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Settings settings{.type = c.type, .cutoff = c.cutoff, .resonance = 0.7f};
        Dcf reference = makeDcf(settings);
        Dcf dcf = makeDcf(settings);
        std::vector<float> offset(in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
            offset[i] = c.startOffset + (c.endOffset - c.startOffset) * float(i) / float(in.size());
        EXPECT_EQ(harness::render(dcf, in.size(), in, offset), filter(reference, in));
    }
}

TEST(Dcf, SettersRecomputeCoefficientsEvenWhenTheStepStaysTheSame)
{
    struct Case {
        const char* name;
        int selector;
        float value;
    };
    const Case cases[] = {
        {"resonance", Dcf::kResonance, 1.0f},
        {"norm", Dcf::kNorm, 1.0f},
        {"type", Dcf::kType, 1.0f},
    };
    const int k = 4783;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings{.cutoff = stepCutoff(k), .resonance = 0.5f};
        Dcf changed = makeDcf(settings);
        filter(changed, harness::constant(1000, 0.0f));
        changed.set(c.selector, c.value);

        if (c.selector == Dcf::kResonance)
            settings.resonance = c.value;
        else if (c.selector == Dcf::kNorm)
            settings.norm = c.value;
        else
            settings.type = int(c.value);
        Dcf fresh = makeDcf(settings);
        EXPECT_NEAR(sineGain(changed, stepFrequency(k), kRate), sineGain(fresh, stepFrequency(k), kRate), 1e-4);
    }
}

TEST(Dcf, ResetJumpsToTheCutoffAndClearsTheSections)
{
    const Settings settings{.cutoff = 0.6f, .resonance = 0.9f};
    Dcf used = makeDcf({.cutoff = 0.1f, .resonance = 0.9f});
    filter(used, noise(3000));
    used.set(Dcf::kCutoff, settings.cutoff);
    used.reset();
    EXPECT_EQ(used.currentSmoothedCutoff(), settings.cutoff);

    Dcf fresh = makeDcf(settings);
    const auto in = noise(2048);
    const auto expected = filter(fresh, in);
    const auto out = filter(used, in);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR(out[i], expected[i], 1e-5) << "sample " << i;
}

// The plug-in runs the engine with denormals flushed to zero; the filter's
// decay into silence must then end in exact zeros, not in denormal numbers.
TEST(Dcf, StaysOutOfDenormalsInSilence)
{
    const DenormalsFlushed denormalsFlushed;
    Dcf dcf = makeDcf({.cutoff = 0.4f, .resonance = 0.5f});
    filter(dcf, noise(1000));
    const auto out = filter(dcf, harness::constant(200000, 0.0f));
    for (std::size_t i = out.size() - 1000; i < out.size(); ++i)
        ASSERT_TRUE(out[i] == 0.0f || std::fpclassify(out[i]) == FP_NORMAL) << out[i];
    EXPECT_LT(analysis::peak(out, out.size() - 1000), 1e-3);
}

// An offset that lands exactly halfway between two steps takes the even one.
TEST(Dcf, HalfwayCutoffPositionsRoundToTheEvenStep)
{
    // The smallest offset whose position (0 + offset) x 8191 is exactly `position`.
    const auto offsetFor = [](float position) {
        float offset = position / 8191.0f;
        while ((0.0f + offset) * 8191.0f > position)
            offset = std::nextafter(offset, 0.0f);
        while ((0.0f + offset) * 8191.0f < position)
            offset = std::nextafter(offset, 1.0f);
        return offset;
    };
    struct Case {
        float halfway;
        float even, odd;
    };
    const Case cases[] = {{2.5f, 2.0f, 3.0f}, {3.5f, 4.0f, 3.0f}, {100.5f, 100.0f, 101.0f}};
    const auto in = noise(1024);
    const auto run = [&](float offset) {
        Dcf dcf = makeDcf({.cutoff = 0.0f, .resonance = 1.0f});
        return filter(dcf, in, offset);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.halfway);
        const float offset = offsetFor(c.halfway);
        ASSERT_EQ((0.0f + offset) * 8191.0f, c.halfway);
        const auto out = run(offset);
        EXPECT_EQ(out, run(offsetFor(c.even)));
        EXPECT_NE(out, run(offsetFor(c.odd)));
    }
}

// Below 44.1 kHz the cutoff table would reach past the Nyquist frequency; the
// pole frequency is held below it, so every rate the plug-in accepts gives a
// finite output with any setting, held or swept past both table ends. Held,
// white noise comes out no louder than the resonance makes it (about 611 at
// worst); a fast sweep at full resonance pumps the sections' state further
// (2.6e5 at 44.1 kHz before the sections had ceilings), but a pole outside
// the unit circle runs to infinity within the second.
TEST(Dcf, StableAtEverySampleRate)
{
    const double rates[] = {8000, 32000, 1000, 11025, 16000, 22050, 44100, 48000, 96000, 192000, 384000, 768000, 1536000};
    const auto in = noise(1 << 16);
    std::vector<float> sweep(in.size());
    for (std::size_t i = 0; i < sweep.size(); ++i)
        sweep[i] = float(i) / float(sweep.size()) * 2.4f - 1.2f;
    const auto finite = [](const std::vector<float>& x) {
        return std::all_of(x.begin(), x.end(), [](float v) { return std::isfinite(v); });
    };
    for (double rate : rates)
        for (int type : {Dcf::kLowPass, Dcf::kHighPass})
            for (float norm : {0.0f, 1.0f})
                for (float resonance : {0.0f, 0.6f, 1.0f})
                    for (float cutoff : {0.0f, 0.85f, 1.0f}) {
                        Dcf dcf = makeDcf({type, cutoff, resonance, norm, rate});
                        const auto held = filter(dcf, in);
                        const auto swept = harness::render(dcf, in.size(), in, sweep);
                        ASSERT_TRUE(finite(held) && analysis::peak(held) < 1000.0 && finite(swept) &&
                                    analysis::peak(swept) <= 27500.0)
                            << "rate " << rate << " type " << type << " norm " << norm << " resonance " << resonance
                            << " cutoff " << cutoff << ": held " << analysis::peak(held) << ", swept "
                            << analysis::peak(swept);
                    }
}

// Every pole angle the table can give, with every resonance, leaves both poles
// of a section inside the unit circle and a finite gain, down to the 20 Hz
// step at 1.536 MHz where cos(2w) rounds to 1.
TEST(Dcf, SectionPolesStayInsideTheUnitCircle)
{
    const float highestAngle = std::numbers::pi_v<float> * 0.3683f;
    const float lowestAngle = std::numbers::pi_v<float> * float(20.0 / 1536000.0);
    for (float w = lowestAngle; w <= highestAngle; w *= 1.0005f)
        for (int step = 0; step <= 20; ++step) {
            const float inverseQ = 1.0f / float(0.5 * std::pow(40.0, step / 20.0));
            for (bool highPass : {false, true})
                for (bool normalised : {false, true}) {
                    const DcfCoefficients c = computeDcfCoefficients(w, inverseQ, highPass, normalised);
                    ASSERT_TRUE(std::isfinite(c.gain)) << w << " " << inverseQ;
                    // z^2 - a1 z - a2: complex poles have radius sqrt(-a2); real
                    // ones stay inside while a1 + a2 < 1 and a2 - a1 < 1.
                    ASSERT_LT(-c.a2, 1.0f) << w << " " << inverseQ;
                    ASSERT_LT(c.a1 + c.a2, 1.0f) << w << " " << inverseQ;
                    ASSERT_LT(c.a2 - c.a1, 1.0f) << w << " " << inverseQ;
                }
        }
}
