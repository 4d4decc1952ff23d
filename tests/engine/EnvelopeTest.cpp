/*
 * Renders gate signals through an Envelope and compares the levels with sample positions worked
 * out from the set times. The tests build the envelope with makeEnvelope, shape a gate with
 * harness::noteGate or by hand, and inspect the rendered samples, the stage and the level. A gate
 * that rises by 2 starts a note from silence, while a rise of 1 is legato and acts only in trigger
 * mode. The envelope keeps its stage, level and last gate between renders until reset(), so one
 * signal may be rendered in pieces.
 */
#include "engine/Envelope.h"

#include "ModuleHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kRate = 44100.0f;
// The attack is cut to exactly this level, so the tests can look for it with == instead of a
// tolerance.
constexpr float kPeak = 0.9f;

// Times are in seconds and sustain is a level. Trigger 0 leaves legato retriggering off.
struct Settings {
    float attack = 0.001f;
    float decay = 1.0f;
    float sustain = 0.5f;
    float release = 1.0f;
    float trigger = 0.0f;
};

// The rate must be set before the times: a time becomes a per-sample factor when it is set, and a
// later rate change leaves that factor as it was.
Envelope makeEnvelope(const Settings& s, float rate = kRate)
{
    Envelope env;
    env.setSampleRate(rate);
    env.set(Envelope::kAttackTime, s.attack);
    env.set(Envelope::kDecayTime, s.decay);
    env.set(Envelope::kSustainLevel, s.sustain);
    env.set(Envelope::kReleaseTime, s.release);
    env.set(Envelope::kTriggerMode, s.trigger);
    return env;
}

// Returns x.size() when no sample qualifies, which is not a valid index.
std::size_t firstBelow(const std::vector<float>& x, std::size_t from, float threshold)
{
    for (std::size_t i = from; i < x.size(); ++i)
        if (x[i] < threshold)
            return i;
    return x.size();
}

std::size_t firstAt(const std::vector<float>& x, float value)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] == value)
            return i;
    return x.size();
}

// Gate 1 with a legato note start (2 after 1) at `at`.
void addLegatoStart(std::vector<float>& gate, std::size_t at) { gate[at] = 2.0f; }

} // namespace

TEST(Envelope, OneMillisecondAttackCapsOnTheFortiethSampleThenDecays)
{
    Envelope env = makeEnvelope({.attack = 0.001f, .decay = 0.1f, .sustain = 0.2f});
    const auto out = harness::render(env, 100, harness::noteGate(100, 0));

    // The attack step is 1 / (44100 * 0.001) = 0.022676. After 39 steps the level is 0.8844; a
    // 40th would give 0.9070, so index 39 is cut to 0.9.
    EXPECT_NEAR(out[0], 0.022676f, 1e-6f);
    EXPECT_NEAR(out[10], 11 * out[0], 1e-5f) << "linear attack";
    EXPECT_LT(out[38], kPeak);
    EXPECT_EQ(out[39], kPeak) << "the 40th sample is capped at 0.9";
    EXPECT_LT(out[40], kPeak);
    EXPECT_GT(out[40], 0.89f) << "the decay starts smoothly from the peak";
}

TEST(Envelope, SustainAboveThePeakIsReachedByAJumpAtTheFirstDecaySample)
{
    // The peak of 0.9 is already under the sustain level of 1.0, so there is nothing to decay and
    // sample 40 takes the sustain level at once.
    Envelope env = makeEnvelope({.attack = 0.001f, .decay = 0.5f, .sustain = 1.0f});
    const auto out = harness::render(env, 1000, harness::noteGate(1000, 0));

    EXPECT_EQ(out[39], kPeak);
    for (std::size_t i = 40; i < out.size(); ++i)
        ASSERT_EQ(out[i], 1.0f) << "sample " << i;
    EXPECT_EQ(env.currentStage(), Envelope::kSustain);
}

TEST(Envelope, LevelFallsOneDecadePerDecayOrReleaseTime)
{
    struct Case {
        const char* name;
        int selector;
        float seconds;
        float rate;
    };
    const Case cases[] = {
        {"decay 100 ms", Envelope::kDecayTime, 0.1f, 44100.0f},
        {"decay 20 ms at 96 kHz", Envelope::kDecayTime, 0.02f, 96000.0f},
        {"release 50 ms", Envelope::kReleaseTime, 0.05f, 44100.0f},
        {"release 1 s at 48 kHz", Envelope::kReleaseTime, 1.0f, 48000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool release = c.selector == Envelope::kReleaseTime;
        // Sustain 0 keeps a decay from stopping before it has fallen a whole decade. A release
        // needs a level to fall from, hence 0.8.
        Settings s{.sustain = release ? 0.8f : 0.0f};
        Envelope env = makeEnvelope(s, c.rate);
        env.set(c.selector, c.seconds);

        // SIZE_MAX lies beyond the render, so the decay cases hold their note to the end.
        const std::size_t gateOff = release ? 2000 : SIZE_MAX;
        const std::size_t length = 2000 + std::size_t(3 * c.seconds * c.rate);
        const auto out = harness::render(env, length, harness::noteGate(length, 0, gateOff));

        // A release is measured from the last held sample, a decay from the sample that sits on
        // the peak.
        const std::size_t start = release ? gateOff - 1 : firstAt(out, kPeak);
        // The threshold is relative to the starting level, so the release need not start exactly
        // at the sustain level. A 100 ms decay from 0.9 should pass 0.09 after 4410 samples.
        const std::size_t decade = firstBelow(out, start + 1, out[start] / 10) - start;
        // A factor this close to 1 is quantised by the float: allow 0.1 %.
        const double expected = double(c.seconds) * c.rate;
        EXPECT_NEAR(double(decade), expected, std::max(2.0, expected * 0.001));
    }
}

TEST(Envelope, BecomesIdleWithExactZerosAfterTheBlockThatEndsBelowTheThreshold)
{
    Envelope env = makeEnvelope({.attack = 0.001f, .decay = 0.005f, .sustain = 0.0f});
    const std::size_t length = 16 * harness::kBlock;
    const auto out = harness::render(env, length, harness::noteGate(length, 0));

    std::size_t quietBlock = 0;
    // Finds the first block whose last sample is below 0.0001. Idling is decided per block, so
    // samples inside a block that dip below the threshold do not count.
    while ((quietBlock + 1) * harness::kBlock <= length && out[(quietBlock + 1) * harness::kBlock - 1] >= 0.0001f)
        ++quietBlock;
    // Index 15 would leave no later block to check for zeros, and 16 would mean that no quiet
    // block was found.
    ASSERT_LT(quietBlock, 15u) << "the decay must reach the threshold inside the render";

    const std::size_t quietBlockStart = quietBlock * harness::kBlock;
    EXPECT_NE(out[quietBlockStart], 0.0f) << "the block that falls below still decays";
    for (std::size_t i = quietBlockStart + harness::kBlock; i < length; ++i)
        ASSERT_EQ(out[i], 0.0f) << "sample " << i;
    EXPECT_EQ(env.currentStage(), Envelope::kIdle);
}

TEST(Envelope, RetriggeredLegatoFadesForThreeHundredThirtySevenSamplesThenAttacks)
{
    // Sustain equal to the peak holds the level at 0.9, which gives the fade a known start.
    Envelope env = makeEnvelope({.attack = 0.001f, .decay = 0.005f, .sustain = kPeak, .trigger = 1.0f});
    std::vector<float> gate = harness::noteGate(1500, 0);
    const std::size_t legato = 500;
    addLegatoStart(gate, legato);
    const auto out = harness::render(env, gate.size(), gate);

    ASSERT_EQ(out[legato - 1], kPeak) << "held at the sustain level";
    const std::size_t below = firstBelow(out, legato, 0.1f);
    // The legato sample itself is the first of the fade, hence the + 1.
    EXPECT_EQ(below - legato + 1, 337u) << "fade samples until the level is below 0.1";
    EXPECT_NEAR(out[below + 1], out[below] + 0.022676f, 1e-6f) << "the attack resumes from the faded level";
}

TEST(Envelope, LegatoRiseRetriggersOnlyInTriggerMode)
{
    struct Case {
        const char* name;
        float trigger;
        bool fromIdle;
        Envelope::Stage expected;
    };
    const Case cases[] = {
        {"trigger off keeps the held stage", 0.0f, false, Envelope::kSustain},
        {"trigger on starts the fade", 1.0f, false, Envelope::kFade},
        {"trigger off from idle stays idle", 0.0f, true, Envelope::kIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Envelope env = makeEnvelope({.decay = 0.005f, .sustain = 0.5f, .trigger = c.trigger});
        // From idle the gate only ever rises by 1: a legato start without a note from silence.
        std::vector<float> gate = c.fromIdle ? std::vector<float>(1000, 1.0f) : harness::noteGate(1000, 0);
        const std::size_t legato = 700;
        addLegatoStart(gate, legato);

        // The render is split just before the legato sample, so the stage can be read after that
        // one sample. This works because the envelope remembers the last gate of the first part.
        const auto before = harness::render(env, legato, gate);
        const float held = before.back();
        std::vector<float> rest(gate.begin() + legato, gate.begin() + legato + 1);
        const auto after = harness::render(env, 1, rest);

        EXPECT_EQ(env.currentStage(), c.expected);
        if (c.expected == Envelope::kFade)
            EXPECT_LT(after[0], held);
        else
            EXPECT_EQ(after[0], held);
    }
}

TEST(Envelope, NewGateContinuesFromTheCurrentLevel)
{
    // The step of a 100 ms attack, 1 / 4410 = 0.000227.
    const float step = 1.0f / (44100.0f * 0.1f);
    {
        SCOPED_TRACE("gate falling during the attack releases from the level reached");
        Envelope env = makeEnvelope({.attack = 0.1f, .release = 0.1f});
        const auto out = harness::render(env, 300, harness::noteGate(300, 0, 100));
        EXPECT_NEAR(out[99], 100 * step, 1e-5f);
        EXPECT_LT(out[100], out[99]);
        // A 100 ms release multiplies by about 10^(-1/4410) = 0.99948 per sample, so a fall of
        // more than 0.1 % would mean a jump.
        EXPECT_GT(out[100], out[99] * 0.999f);
        EXPECT_EQ(env.currentStage(), Envelope::kRelease);
    }
    {
        SCOPED_TRACE("a note from silence during the release attacks from the release level");
        Envelope env = makeEnvelope({.attack = 0.1f, .decay = 0.005f, .sustain = 0.6f, .release = 1.0f});
        // The level holds 0.6 when the gate falls at 6000. A 1 s release leaves about 0.57 after
        // 1000 samples, and the new attack adds only 0.23 by the end, so it is still below the
        // peak.
        std::vector<float> gate = harness::noteGate(8000, 0, 6000);
        gate[7000] = 2.0f;
        for (std::size_t i = 7001; i < gate.size(); ++i)
            gate[i] = 1.0f;
        const auto out = harness::render(env, gate.size(), gate);
        ASSERT_GT(out[6999], 0.3f);
        ASSERT_LT(out[6999], 0.6f);
        EXPECT_NEAR(out[7000], out[6999] + step, 1e-6f);
        EXPECT_EQ(env.currentStage(), Envelope::kAttack);
    }
}

TEST(Envelope, SampleRateChangeKeepsTimeFactorsUntilTheyAreSetAgain)
{
    Envelope env = makeEnvelope({.attack = 0.001f});
    // The rate changes after the attack time was set, so the step stays at 0.022676.
    env.setSampleRate(96000.0f);
    auto out = harness::render(env, 200, harness::noteGate(200, 0));
    EXPECT_EQ(out[39], kPeak) << "still the 44.1 kHz attack step";

    env.reset();
    // Setting the same time again computes the step for 96 kHz: 1 / 96 = 0.010417. 86 steps give
    // 0.8958 and 87 would give 0.9063, so the cap falls on index 86.
    env.set(Envelope::kAttackTime, 0.001f);
    out = harness::render(env, 200, harness::noteGate(200, 0));
    EXPECT_LT(out[85], kPeak);
    EXPECT_EQ(out[86], kPeak) << "1 ms at 96 kHz caps on the 87th sample";
}

TEST(Envelope, ResetSilencesAndForgetsTheGate)
{
    Envelope env = makeEnvelope({});
    harness::render(env, 500, harness::noteGate(500, 0));
    env.reset();
    EXPECT_EQ(env.currentStage(), Envelope::kIdle);
    EXPECT_EQ(env.currentLevel(), 0.0f);

    // The gate is still held but was forgotten, so the next sample rises by 1: no note.
    const auto out = harness::render(env, 10, harness::constant(10, 1.0f));
    EXPECT_EQ(out[9], 0.0f);
}
