#include "engine/BandLimitedOscillator.h"

#include "ModuleHarness.h"
#include "support/AudioAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kBlock = 256;
constexpr float kSaw = 0.0f;
constexpr float kPulse = 1.0f;
constexpr float kSilent = 2.0f;
// 262144 samples, about six seconds at 44.1 kHz. A bin is then 0.17 Hz wide, so the 0.01 Hz
// tolerances below ask for a frequency resolved within a bin.
constexpr std::size_t kFftSize = std::size_t(1) << 18;
constexpr std::size_t kSettle = 44100; // ten time constants of the integrator leak

// Zero cents is 8.175 Hz. 6900 cents gives 8.175 x 2^5.75 = 439.957 Hz, which is why the tests
// expect that and not 440.
double tableHz(double cents) { return 8.175 * std::pow(2.0, cents / 1200.0); }

// The length comes from the pitch vector, so pwm needs a value for each of its samples.
std::vector<float> render(BandLimitedOscillator& osc, const std::vector<float>& pitch, const std::vector<float>& pwm)
{
    return harness::render(osc, pitch.size(), pitch, pwm);
}

std::vector<float> render(BandLimitedOscillator& osc, float cents, std::size_t n, float pwm = 0.0f)
{
    return render(osc, std::vector<float>(n, cents), std::vector<float>(n, pwm));
}

BandLimitedOscillator makeOscillator(float waveform, float sampleRate = 44100.0f)
{
    BandLimitedOscillator osc;
    osc.setSampleRate(sampleRate);
    osc.set(0, waveform);
    return osc;
}

// begin must lie before the end of x, since the results are dereferenced without a check for an
// empty range.
std::pair<float, float> range(const std::vector<float>& x, std::size_t begin)
{
    const auto [lo, hi] = std::minmax_element(x.begin() + std::ptrdiff_t(begin), x.end());
    return {*lo, *hi};
}

} // namespace

TEST(BandLimitedOscillator, A4PlaysTheTablePitch)
{
    auto osc = makeOscillator(kSaw);
    const auto out = render(osc, 6900.0f, kSettle + kFftSize);
    EXPECT_NEAR(analysis::dominantFrequency(out, kSettle, kFftSize, 44100.0), 439.957, 0.01);
    // The period is in samples: 44100 / 439.957 = 100.24.
    EXPECT_NEAR(osc.currentPeriod(), 100.24, 0.005);
}

// The limit is 0.48 of the sample rate. At 44.1 kHz that is 21168 Hz, and 21168 / 439.957 = 48.1,
// so 48 harmonics fit and the odd count is 47. The -500 cent case is held at 8.175 Hz, where 2589
// fit, already an odd number.
TEST(BandLimitedOscillator, HarmonicCountIsTheLargestOddCountBelowTheLimit)
{
    struct Case {
        float cents;
        float sampleRate;
        float harmonics;
    };
    const Case cases[] = {
        {6900.0f, 44100.0f, 47.0f},  // H = 48
        {6900.0f, 48000.0f, 51.0f},  // H = 52
        {-500.0f, 44100.0f, 2589.0f},
        {11100.0f, 44100.0f, 3.0f},  // 5274 Hz: H = 4
        {12000.0f, 44100.0f, 1.0f},  // 8372 Hz: H = 2
        {13300.0f, 44100.0f, 1.0f},  // 17740 Hz: H = 1
    };
    for (const auto& c : cases) {
        auto osc = makeOscillator(kPulse, c.sampleRate);
        // One sample is enough, because the count is worked out from the pitch while rendering.
        render(osc, c.cents, 1);
        EXPECT_EQ(osc.currentHarmonicCount(), c.harmonics) << c.cents << " cents at " << c.sampleRate << " Hz";
    }
}

// The limits widen as harmonics get fewer. At 3520 Hz only six fit below 21168 Hz, so the count is
// 5 and the pulse ripples well past 0.5.
TEST(BandLimitedOscillator, SettledWavesSwingAsExpected)
{
    struct Case {
        const char* name;
        float waveform;
        float cents;
        float low;
        float high;
    };
    const Case cases[] = {
        {"saw 440 Hz", kSaw, 6900.0f, -0.50f, 0.50f},
        {"pulse 440 Hz", kPulse, 6900.0f, -0.50f, 0.51f},
        {"saw 55 Hz", kSaw, 3300.0f, -0.51f, 0.49f},
        {"pulse 3520 Hz", kPulse, 10500.0f, -0.60f, 0.60f},
        // Few harmonics, so the impulses are broad and the kernel's precision
        // near them decides whether the wave clicks.
        {"saw 2093 Hz", kSaw, 9600.0f, -0.52f, 0.52f},
    };
    for (const auto& c : cases) {
        auto osc = makeOscillator(c.waveform);
        const auto out = render(osc, c.cents, kSettle + 2 * 44100);
        // Every cycle over two seconds, not a typical one: a single
        // mis-rounded impulse leaves a step that shows here.
        const auto [lo, hi] = range(out, kSettle);
        EXPECT_NEAR(lo, c.low, 0.015) << c.name;
        EXPECT_NEAR(hi, c.high, 0.015) << c.name;
    }
}

TEST(BandLimitedOscillator, HighNotesCarryNoEnergyBetweenHarmonics)
{
    constexpr std::size_t kSize = std::size_t(1) << 16;
    const float notes[] = {8400.0f, 9600.0f, 10800.0f, 12000.0f, 13000.0f};
    for (const float waveform : {kSaw, kPulse}) {
        for (const float cents : notes) {
            auto osc = makeOscillator(waveform);
            const auto out = render(osc, cents, kSettle + kSize, 0.13f);
            const double db = analysis::aliasToSignalDb(out, kSettle, kSize, tableHz(cents), 44100.0);
            EXPECT_LT(db, -85.0) << "waveform " << waveform << " at " << cents << " cents";
        }
    }

    // The measure itself: a naive ramp at the highest of these notes aliases badly.
    std::vector<float> naive(kSettle + kSize);
    const double f0 = tableHz(13000.0);
    for (std::size_t i = 0; i < naive.size(); ++i) {
        // Time in cycles; its fraction less 0.5 is a ramp from -0.5 to 0.5 that jumps between
        // samples with no band limit.
        const double t = double(i) * f0 / 44100.0;
        naive[i] = float(t - std::floor(t) - 0.5);
    }
    // At least 55 dB worse than the oscillator is allowed to be, so a measure that missed aliasing
    // could not pass both checks.
    EXPECT_GT(analysis::aliasToSignalDb(naive, kSettle, kSize, f0, 44100.0), -30.0);
}

// The pulse is high for one minus the sum of width and offset, with that sum held between 0.1 and
// 0.9. Width 0.5 with offset 0.2 gives 0.7, so it is high for 0.3 of the time; offset 10 is held
// at 0.9, which leaves 0.1.
TEST(BandLimitedOscillator, PulseWidthStaysBetweenTenAndNinetyPercent)
{
    struct Case {
        float width;
        float offset;
        double highFraction;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 0.5},  {0.5f, 0.2f, 0.3},   {0.5f, -0.2f, 0.7}, {0.0f, 0.0f, 0.9},
        {1.0f, 0.0f, 0.1},  {0.5f, 10.0f, 0.1},  {0.5f, -10.0f, 0.9},
    };
    constexpr std::size_t kSize = 200 * 220; // whole cycles of a 220 Hz pulse
    for (const auto& c : cases) {
        auto osc = makeOscillator(kPulse);
        osc.set(3, c.width);
        const auto out = render(osc, 5700.0f, kSettle + kSize, c.offset);
        const auto [lo, hi] = range(out, kSettle);
        // The threshold follows the rendered wave, because the two levels of an uneven pulse need
        // not lie evenly around zero.
        const float middle = (lo + hi) / 2.0f;
        const auto high = std::count_if(out.begin() + kSettle, out.end(), [&](float v) { return v > middle; });
        const double fraction = double(high) / double(kSize);
        EXPECT_NEAR(fraction, c.highFraction, 0.01) << "width " << c.width << " offset " << c.offset;
        EXPECT_GT(hi - lo, 0.9f) << "a clamped pulse still sounds";
    }
}

// While silent the oscillator must not advance at all. The reference renders nothing during the
// pause, so the two match afterwards only if phase and integrator stayed exactly where they were.
TEST(BandLimitedOscillator, SilentWaveformFreezesAndResumes)
{
    for (const float waveform : {kSaw, kPulse}) {
        auto reference = makeOscillator(waveform);
        auto paused = makeOscillator(waveform);
        const auto before = render(reference, 6900.0f, 1000);
        EXPECT_EQ(render(paused, 6900.0f, 1000), before);

        paused.set(0, kSilent);
        // Another pitch, another width and 785 samples, not a whole number of blocks, so a state
        // that moved on during the silence would show after it.
        const auto silence = render(paused, 6250.0f, 3 * kBlock + 17, 0.3f);
        EXPECT_TRUE(std::all_of(silence.begin(), silence.end(), [](float v) { return v == 0.0f; }));

        paused.set(0, waveform);
        EXPECT_EQ(render(paused, 6900.0f, 2000), render(reference, 6900.0f, 2000)) << "waveform " << waveform;
    }
}

// An unknown value must leave the saw chosen by makeOscillator in place, so both outputs stay
// equal to the last bit.
TEST(BandLimitedOscillator, IgnoresWaveformValuesOtherThanZeroOneTwo)
{
    auto osc = makeOscillator(kSaw);
    auto reference = makeOscillator(kSaw);
    osc.set(0, 0.01f);
    osc.set(0, 3.0f);
    EXPECT_EQ(render(osc, 6900.0f, 500), render(reference, 6900.0f, 500));
}

TEST(BandLimitedOscillator, SampleRateChangeRetunesTheSameNote)
{
    auto osc = makeOscillator(kSaw);
    // Plays the note at the old rate first, so anything derived from 44.1 kHz has to be worked out
    // anew although the pitch stays the same.
    render(osc, 6900.0f, 4096);
    osc.setSampleRate(48000.0f);
    const auto out = render(osc, 6900.0f, kSettle + kFftSize);
    EXPECT_NEAR(analysis::dominantFrequency(out, kSettle, kFftSize, 48000.0), 439.957, 0.01);
    EXPECT_EQ(osc.currentHarmonicCount(), 51.0f);
}

// The table runs from 0 to 16383 cents. Equality with a note at the end shows the clamping; the
// measured frequency shows that the end itself has the right pitch.
TEST(BandLimitedOscillator, PitchesBeyondTheTableClampToItsEnds)
{
    struct Case {
        float cents;
        float tableEnd;
        float sampleRate;
        double hz;
        double tolerance;
    };
    // The top of the table (105 kHz) needs a rate that can carry it.
    const Case cases[] = {
        {-500.0f, 0.0f, 44100.0f, 8.175, 0.01},
        {20000.0f, 16383.0f, 384000.0f, tableHz(16383.0), 1.0},
    };
    for (const auto& c : cases) {
        auto clamped = makeOscillator(kSaw, c.sampleRate);
        auto atEnd = makeOscillator(kSaw, c.sampleRate);
        const auto out = render(clamped, c.cents, kSettle + kFftSize);
        EXPECT_EQ(out, render(atEnd, c.tableEnd, kSettle + kFftSize)) << c.cents;
        EXPECT_NEAR(analysis::dominantFrequency(out, kSettle, kFftSize, c.sampleRate), c.hz, c.tolerance) << c.cents;
    }
}

// Pitch, transposition and fine tuning are added up and the sum is rounded to a whole cent: 6700 +
// 200 + 0.3 plays as 6900. The cases 6899.5 and 6900.5 both reach 6900 only when ties go to the
// even cent; rounding halves up would turn the second into 6901.
TEST(BandLimitedOscillator, PitchesRoundingToTheSameCentPlayTheSameWave)
{
    struct Case {
        float pitch;
        float transposeSemitones;
        float fineCents;
    };
    const Case cases[] = {
        {6900.4f, 0.0f, 0.0f},
        {6899.6f, 0.0f, 0.0f},
        {6900.5f, 0.0f, 0.0f},  // ties go to the even cent
        {6899.5f, 0.0f, 0.0f},
        {6700.0f, 2.0f, 0.3f},
        {7000.0f, -1.0f, 0.0f},
        {6950.0f, 0.0f, -50.0f},
    };
    auto reference = makeOscillator(kPulse);
    const auto expected = render(reference, 6900.0f, 2048, 0.1f);
    for (const auto& c : cases) {
        auto osc = makeOscillator(kPulse);
        osc.set(1, c.transposeSemitones);
        osc.set(2, c.fineCents);
        EXPECT_EQ(render(osc, c.pitch, 2048, 0.1f), expected) << c.pitch << " " << c.transposeSemitones << " " << c.fineCents;
    }

    auto odd = makeOscillator(kPulse);
    // Also shows that a difference of two cents changes the samples, without which the equalities
    // above would prove little.
    EXPECT_NE(render(odd, 6901.5f, 2048, 0.1f), expected) << "6901.5 rounds up to 6902";
}

// Above 0.48 of the sample rate (about 13610 cents at 44.1 kHz) no harmonic
// fits: the oscillator fades out, and fades in again when the pitch comes back.
TEST(BandLimitedOscillator, FadesOutAboveTheHarmonicLimitWithoutClicks)
{
    // Each pitch curve has three stretches: 8192 samples up to the limit or beyond, 8192 held
    // above it and 8192 back down. For a jump, the outer two simply stay at kBelow.
    constexpr std::size_t kRamp = 8192;
    constexpr std::size_t kHold = 8192;
    constexpr float kBelow = 13000.0f; // 14.9 kHz, a single harmonic
    struct Case {
        const char* name;
        float high;
        bool sweep; // a bend sweeps across, otherwise the note jumps
    };
    const Case cases[] = {
        {"bend sweep", 14500.0f, true},
        {"note jump", 15000.0f, false},
        {"far above", 20000.0f, false},
    };
    for (const float waveform : {kSaw, kPulse}) {
        for (const auto& c : cases) {
            std::vector<float> pitch;
            for (std::size_t i = 0; i < kRamp; ++i)
                pitch.push_back(c.sweep ? kBelow + (c.high - kBelow) * float(i) / float(kRamp) : kBelow);
            pitch.insert(pitch.end(), kHold, c.high);
            for (std::size_t i = 0; i < kRamp; ++i)
                pitch.push_back(c.sweep ? c.high - (c.high - kBelow) * float(i) / float(kRamp) : kBelow);

            auto osc = makeOscillator(waveform);
            const auto out = render(osc, pitch, std::vector<float>(pitch.size(), 0.0f));
            const std::string what = std::string(c.name) + (waveform == kSaw ? " saw" : " pulse");

            EXPECT_LT(analysis::peak(out), 1.5) << what;
            // Only the second half of the hold is checked, which leaves 4096 samples for the fade
            // and what rings after it.
            EXPECT_LT(analysis::peak(out, kRamp + kHold / 2, kRamp + kHold), 1e-6) << what << ": silent above";
            EXPECT_GT(analysis::rms(out, out.size() - 2048), 0.1) << what << ": sounds again below";

            // Short-term level, relative to the steady tone below the limit: a
            // hard mute would drop it all the way between two windows, the
            // fade spreads that over 10 ms.
            constexpr std::size_t kWindow = 64;
            // The bend to 14500 cents climbs 1500 cents in 8192 samples and passes 13610 after
            // about 3300, so this stretch still lies below the limit in every case.
            const double steady = analysis::rms(out, 1024, 3072);
            double worst = 0.0;
            // Compares neighbouring windows of 64 samples. A fade of 10 ms, 441 samples, covers
            // about seven of them, so each step is near 0.15 of the steady level, while a hard
            // mute would come close to 1.
            for (std::size_t w = kWindow; w + kWindow <= out.size(); w += kWindow)
                worst = std::max(worst, std::abs(analysis::rms(out, w, w + kWindow) -
                                                 analysis::rms(out, w - kWindow, w)));
            EXPECT_LT(worst / steady, 0.25) << what;
        }
    }
}

// 20000 cents is held at the table's top, 105 kHz, which at 44.1 kHz is about 2.4 turns per
// sample. Taking off a single turn each time would let the phase grow without end.
TEST(BandLimitedOscillator, PhaseStaysWithinHalfTurnEvenFarAboveTheLimit)
{
    auto osc = makeOscillator(kPulse);
    // Goes downwards on one oscillator, so the phase left by the extreme pitches is carried into
    // the normal note and checked there too.
    for (const float cents : {20000.0f, 14000.0f, 6900.0f}) {
        for (int block = 0; block < 64; ++block) {
            render(osc, cents, kBlock);
            ASSERT_LE(std::abs(osc.currentPhase()), std::numbers::pi_v<float>) << cents;
        }
    }
}

namespace {

std::vector<float> renderWithFraction(BandLimitedOscillator& osc, const std::vector<float>& pitch,
                                      const std::vector<float>& fraction)
{
    std::vector<float> out(pitch.size());
    const std::vector<float> pwm(pitch.size(), 0.0f);
    for (std::size_t start = 0; start < pitch.size(); start += kBlock) {
        const int n = int(std::min<std::size_t>(kBlock, pitch.size() - start));
        const float* in[] = {pitch.data() + start, pwm.data() + start};
        float* outs[] = {out.data() + start};
        osc.process(in, outs, n, fraction.data() + start);
    }
    return out;
}

} // namespace

// A retuned note's fraction of a cent is played exactly, not rounded onto the
// whole cents; with vibrato-like wobble the pitch moves on whole cents
// shifted by the fraction.
TEST(BandLimitedOscillator, PlaysTheFractionOfACentExactly)
{
    constexpr std::size_t kLength = kSettle + (std::size_t(1) << 17);
    for (const float cents : {2400.37f, 6901.3f, 6899.5f, 8211.06f, 9600.25f}) {
        SCOPED_TRACE(cents);
        const float whole = std::nearbyint(cents);
        auto osc = makeOscillator(kSaw);
        const auto out = renderWithFraction(osc, std::vector<float>(kLength, cents),
                                            std::vector<float>(kLength, cents - whole));
        const double measured = analysis::preciseFrequency(out, kSettle, std::size_t(1) << 17, 44100.0);
        EXPECT_NEAR(analysis::centsBetween(measured, tableHz(double(cents))), 0.0, 0.01);
    }
}

// Equal temperament hands a fraction of zero: every sample is the one the
// oscillator plays without a fraction, whatever the pitch does.
TEST(BandLimitedOscillator, AZeroFractionPlaysBitForBitAsNone)
{
    constexpr std::size_t kLength = 20000;
    std::vector<float> pitch(kLength);
    for (std::size_t i = 0; i < kLength; ++i)
        pitch[i] = 6000.0f + 350.0f * float(std::sin(double(i) * 0.001)) + float(i % 7) * 0.3f;
    for (const float waveform : {kSaw, kPulse}) {
        auto plain = makeOscillator(waveform);
        auto zero = makeOscillator(waveform);
        const auto expected = render(plain, pitch, std::vector<float>(kLength, 0.1f));
        std::vector<float> out(kLength);
        const std::vector<float> pwm(kLength, 0.1f);
        const std::vector<float> fraction(kLength, 0.0f);
        for (std::size_t start = 0; start < kLength; start += kBlock) {
            const int n = int(std::min<std::size_t>(kBlock, kLength - start));
            const float* in[] = {pitch.data() + start, pwm.data() + start};
            float* outs[] = {out.data() + start};
            zero.process(in, outs, n, fraction.data() + start);
        }
        EXPECT_EQ(out, expected);
    }
}

// A new fraction on the same whole cent (the next note of a fine scale) is
// taken at once, not held back by the cached whole cent.
TEST(BandLimitedOscillator, AFractionChangeOnTheSameWholeCentRetunes)
{
    constexpr std::size_t kHalf = kSettle + (std::size_t(1) << 17);
    std::vector<float> pitch(2 * kHalf, 6900.0f);
    std::vector<float> fraction(2 * kHalf, 0.0f);
    for (std::size_t i = kHalf; i < 2 * kHalf; ++i) {
        pitch[i] = 6900.4f;
        fraction[i] = 6900.4f - 6900.0f;
    }
    auto osc = makeOscillator(kSaw);
    const auto out = renderWithFraction(osc, pitch, fraction);
    const double second = analysis::preciseFrequency(out, kHalf + kSettle, std::size_t(1) << 17, 44100.0);
    EXPECT_NEAR(analysis::centsBetween(second, tableHz(6900.4)), 0.0, 0.01);
}
