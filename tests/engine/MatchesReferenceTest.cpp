// The optimised modules against their plain per-sample forms: long, varied
// signals in blocks of every awkward size must give the same bits.

#include "engine/BandLimitedOscillator.h"
#include "engine/Dcf.h"
#include "engine/Envelope.h"
#include "engine/Glide.h"
#include "engine/Lfo.h"
#include "engine/NoiseSource.h"
#include "reference/ReferenceDcf.h"
#include "reference/ReferenceEnvelope.h"
#include "reference/ReferenceGlide.h"
#include "reference/ReferenceLfo.h"
#include "reference/ReferenceNoiseSource.h"
#include "reference/ReferenceOscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Signal = std::vector<float>;

// Block-size patterns a host might use; each cycles over the whole signal.
const std::vector<std::vector<int>> kBlockPatterns = {
    {1}, {7}, {256}, {4096}, {1, 7, 64, 65, 255, 256, 300, 4096, 13, 2},
};

// Deterministic noise in -1..1.
struct Jitter {
    // A fixed seed makes each new Jitter deliver the same sequence, so a failure can be repeated.
    std::uint32_t state = 12345;
    float operator()()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator depends on.
        state = state * 1664525u + 1013904223u;
        // Read as signed, the state covers -2^31 to 2^31 - 1; the factor is about 1 / 2^31 and
        // brings it to -1..1.
        return float(std::int32_t(state)) * 4.656613e-10f;
    }
};

// Runs a module over the inputs in blocks cycling through `pattern`.
template <typename Module>
Signal run(Module& module, const std::vector<const Signal*>& inputs, const std::vector<int>& pattern)
{
    // The first input sets the length, so the others must be at least as long.
    const std::size_t length = inputs[0]->size();
    Signal out(length);
    std::size_t next = 0;
    for (std::size_t start = 0; start < length;) {
        // Takes the next size of the pattern, cut to what is left. 300000 samples in blocks of
        // 4096 give 73 full blocks and a last one of 992.
        const int n = int(std::min<std::size_t>(std::size_t(pattern[next++ % pattern.size()]), length - start));
        std::vector<const float*> in;
        for (const Signal* s : inputs)
            in.push_back(s->data() + start);
        // The module writes straight into the result at the block's offset, so state carried
        // wrongly over a block edge shows at that position.
        float* outs[] = {out.data() + start};
        module.process(in.data(), outs, n);
        start += std::size_t(n);
    }
    return out;
}

// First sample whose bits differ, or -1.
long firstDifference(const Signal& a, const Signal& b)
{
    // A length mismatch is reported as a difference at sample 0, so callers only need to test for
    // -1.
    if (a.size() != b.size())
        return 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return long(i);
    return -1;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The caller's jitter is passed by reference and moves on with each draw, so the order of
// generate() calls decides which random values a signal gets.
Signal generate(std::size_t length, const std::function<float(std::size_t, Jitter&)>& f, Jitter& jitter)
{
    Signal s(length);
    for (std::size_t i = 0; i < length; ++i)
        s[i] = f(i, jitter);
    return s;
}

// Worked out in double from the index, so no phase error builds up over a long signal.
double sine(std::size_t i, double cyclesPerSample) { return std::sin(2.0 * std::numbers::pi * cyclesPerSample * double(i)); }

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------------------

// One stretch of a session: settings applied to both, then the two input
// signals (pitch and pulse width, or audio and cutoff offset).
template <typename Fast, typename Plain>
struct Segment {
    std::string name;
    // The same settings are stored twice because the two modules have unrelated types. Settings a
    // segment does not touch stay as an earlier segment left them.
    std::function<void(Fast&)> applyFast;
    std::function<void(Plain&)> applyReference;
    std::size_t length;
    // Called once per sample in rising order; it may draw from the shared jitter.
    std::function<float(std::size_t, Jitter&)> input0;
    std::function<float(std::size_t, Jitter&)> input1;
};

// Runs the session through both in every block pattern; `sameState` compares
// what the module exposes of its state after each segment.
template <typename Fast, typename Plain, typename SameState>
void expectSameBits(const std::vector<Segment<Fast, Plain>>& session, SameState sameState)
{
    for (const auto& pattern : kBlockPatterns) {
        // The modules live through the whole session, so each segment starts from the state the
        // one before left behind. The jitter starts afresh for each pattern, so every pattern sees
        // the same signals.
        Fast fast;
        Plain plain;
        Jitter jitter;
        for (const auto& seg : session) {
            seg.applyFast(fast);
            seg.applyReference(plain);
            // Both modules get the same two signals, generated once. Generating them separately
            // for each module would advance the jitter and feed them different input.
            const Signal in0 = generate(seg.length, seg.input0, jitter);
            const Signal in1 = generate(seg.length, seg.input1, jitter);
            const Signal expected = run(plain, {&in0, &in1}, pattern);
            const Signal actual = run(fast, {&in0, &in1}, pattern);
            const std::string where = seg.name + ", first block " + std::to_string(pattern[0]);
            // ASSERT leaves this function at the first difference. Later segments would start from
            // states that already disagree, so their results would say nothing.
            ASSERT_EQ(firstDifference(actual, expected), -1) << where;
            // States are compared as well, because outputs can agree for a while after the states
            // have parted.
            ASSERT_TRUE(sameState(fast, plain)) << where;
        }
    }
}

using OscSegment = Segment<BandLimitedOscillator, reference::ReferenceOscillator>;

std::vector<OscSegment> oscillatorSession()
{
    // The setups are generic lambdas, so one setup can be stored for both oscillator types.
    auto segment = [](std::string name, auto setup, std::size_t length, auto pitch, auto pwm) {
        return OscSegment{std::move(name), setup, setup, length, pitch, pwm};
    };
    std::vector<OscSegment> s;
    // The whole table and beyond, the index moving every sample.
    s.push_back(segment("pulse sweep up 44.1k", [](auto& o) { o.setSampleRate(44100.0f); o.set(0, 1.0f); o.set(3, 0.5f); }, 90000,
                        [](std::size_t i, Jitter& j) { return -600.0f + 17600.0f * float(i) / 90000.0f + 3.0f * j(); },
                        [](std::size_t i, Jitter& j) { return float(0.7 * sine(i, 1.0 / 3000.0)) + 0.05f * j(); }));
    // Only the waveform changes. The rate and pulse width setting of the sweep before stay in
    // force, and the pitch runs back from 17000 to -600.
    s.push_back(segment("saw sweep down 44.1k", [](auto& o) { o.set(0, 0.0f); }, 90000,
                        [](std::size_t i, Jitter& j) { return 17000.0f - 17600.0f * float(i) / 90000.0f + 3.0f * j(); },
                        [](std::size_t, Jitter&) { return 0.0f; }));
    // Pitch and width keep moving although nothing should sound, so the state compared at the end
    // must still match, and the next segment starts from it.
    s.push_back(segment("silent", [](auto& o) { o.set(0, 2.0f); }, 3000,
                        [](std::size_t, Jitter& j) { return 6000.0f + 100.0f * j(); },
                        [](std::size_t, Jitter& j) { return j(); }));
    // Every 6th note with vibrato, each held long enough to cycle.
    s.push_back(segment("pulse vibrato notes 48k", [](auto& o) { o.setSampleRate(48000.0f); o.set(0, 1.0f); o.set(3, 0.3f); }, 17 * 3000,
                        [](std::size_t i, Jitter&) { return float(2400 + 600 * int(i / 3000)) + float(40.0 * sine(i, 6.0 / 48000.0)); },
                        [](std::size_t i, Jitter&) { return float(0.25 * sine(i, 2.0 / 48000.0)); }));
    // Back and forth over the harmonic limit: the fade out and in, mid-block.
    s.push_back(segment("saw across the limit 96k", [](auto& o) { o.setSampleRate(96000.0f); o.set(0, 0.0f); }, 60000,
                        [](std::size_t i, Jitter&) { return 14950.0f + float(900.0 * sine(i, 1.0 / 7000.0)); },
                        [](std::size_t, Jitter&) { return 0.0f; }));
    // Selectors 1 and 2 are set for the first time here and hold until the low saw puts them back
    // to 0.
    s.push_back(segment("pulse across the limit 22.05k, transposed", [](auto& o) { o.setSampleRate(22050.0f); o.set(0, 1.0f); o.set(1, 12.0f); o.set(2, -33.0f); }, 40000,
                        [](std::size_t i, Jitter& j) { return 11200.0f + float(700.0 * sine(i, 1.0 / 5000.0)) + j(); },
                        [](std::size_t i, Jitter&) { return float(sine(i, 1.0 / 900.0)); }));
    // Many harmonics: the largest kernel orders.
    s.push_back(segment("low saw 192k", [](auto& o) { o.setSampleRate(192000.0f); o.set(0, 0.0f); o.set(1, 0.0f); o.set(2, 0.0f); }, 50000,
                        [](std::size_t i, Jitter& j) { return 300.0f + float(300.0 * sine(i, 1.0 / 20000.0)) + 2.0f * j(); },
                        [](std::size_t, Jitter&) { return 0.0f; }));
    // The width input is 0 for 5000 samples and then swings to +4 and -4, far outside -1..1. The
    // pitch stays constant apart from one jump at sample 10000.
    s.push_back(segment("steady pulse 44.1k, extreme widths", [](auto& o) { o.setSampleRate(44100.0f); o.set(0, 1.0f); o.set(3, 1.0f); }, 20000,
                        [](std::size_t i, Jitter&) { return i < 10000 ? 6900.0f : 3600.4f; },
                        [](std::size_t i, Jitter&) { return i < 5000 ? 0.0f : float(4.0 * sine(i, 1.0 / 1500.0)); }));
    // Pitches change every 3 samples and widths every 5, which gives cycles of 21 and 25 samples.
    // These share no factor, so all 35 pairs occur within 525 samples.
    s.push_back(segment("values that are not numbers", [](auto& o) { o.set(3, 0.5f); }, 4000,
                        [](std::size_t i, Jitter&) { const float v[] = {kNaN, kInf, -kInf, 6000.0f, 1e30f, -1e30f, 7000.5f}; return v[(i / 3) % 7]; },
                        [](std::size_t i, Jitter&) { const float v[] = {0.0f, kNaN, kInf, -kInf, 0.2f}; return v[(i / 5) % 5]; }));
    // Ordinary input again, to show that both oscillators come out of the odd values in the same
    // state.
    s.push_back(segment("saw after all that", [](auto& o) { o.set(0, 0.0f); o.set(1, -5.0f); }, 8000,
                        [](std::size_t i, Jitter& j) { return 7000.0f + float(60.0 * sine(i, 5.0 / 44100.0)) + j(); },
                        [](std::size_t, Jitter&) { return 0.0f; }));
    return s;
}

TEST(MatchesReference, OscillatorGivesTheSameBitsInEveryBlockPattern)
{
    // Both kernel paths: AVX2 where this processor has it, and the baseline
    // one every other x86-64 processor takes.
    for (bool avx2 : {true, false}) {
        SCOPED_TRACE(avx2 ? "AVX2 kernels where available" : "baseline kernels");
        // The switch belongs to the class, not to one oscillator, so it is set before
        // expectSameBits creates its oscillators.
        BandLimitedOscillator::allowAvx2(avx2);
        // Phase, period and harmonic count are compared by their bits, like the output.
        expectSameBits(oscillatorSession(), [](const auto& fast, const auto& plain) {
            return sameBits(fast.currentPhase(), plain.currentPhase()) &&
                   sameBits(fast.currentPeriod(), plain.currentPeriod()) &&
                   sameBits(fast.currentHarmonicCount(), plain.currentHarmonicCount());
        });
    }
    // Puts the switch back for tests that run later in the same process. A failed ASSERT inside
    // expectSameBits returns only from that function, so this line is still reached.
    BandLimitedOscillator::allowAvx2(true);
}

// ---------------------------------------------------------------------------

using EnvelopeSegment = Segment<Envelope, reference::ReferenceEnvelope>;

// Gate patterns: notes from silence (2), legato notes (0 to 1, 1 to 2),
// releases, and held stretches long enough to settle at the sustain level.
std::vector<EnvelopeSegment> envelopeSession()
{
    // Segment carries two inputs, but an envelope has only a gate, so the second is a constant 0.
    auto segment = [](std::string name, auto setup, std::size_t length, auto gate) {
        return EnvelopeSegment{std::move(name), setup, setup, length, gate, [](std::size_t, Jitter&) { return 0.0f; }};
    };
    // The rate comes first, since the times are turned into per-sample factors when they are set.
    auto times = [](float attack, float decay, float sustain, float release, float trigger) {
        return [=](auto& e) { e.setSampleRate(44100.0f); e.set(0, attack); e.set(1, decay); e.set(2, sustain); e.set(3, release); e.set(4, trigger); };
    };
    // A note from silence every `period` samples, held for `held` of them.
    auto notes = [](std::size_t period, std::size_t held) {
        // With a period of 900 and 500 held, sample 0 is 2, samples 1 to 499 are 1 and samples 500
        // to 899 are 0.
        return [=](std::size_t i, Jitter&) { const std::size_t t = i % period; return t == 0 ? 2.0f : (t < held ? 1.0f : 0.0f); };
    };
    std::vector<EnvelopeSegment> s;
    // The attack and decay take roughly 1500 samples here, so most of the 15000 held samples sit
    // at the sustain level, where a fast path for a constant level would run.
    s.push_back(segment("long held notes", times(0.01f, 0.1f, 0.5f, 0.2f, 0.0f), 60000, notes(20000, 15000)));
    // A decay towards 0 can fall to the idle threshold while the gate is still held.
    s.push_back(segment("short notes, sustain at zero", times(0.001f, 0.01f, 0.0f, 0.05f, 0.0f), 30000, notes(900, 500)));
    // The gate reopened during the release without a new note: only an
    // envelope that retriggers leaves its release.
    s.push_back(segment("gate reopened in the release", times(0.003f, 0.04f, 0.6f, 0.2f, 1.0f), 30000,
                        [](std::size_t i, Jitter&) { const std::size_t t = i % 6000; return t == 0 ? 2.0f : (t >= 2000 && t < 3000 ? 0.0f : 1.0f); }));
    // The gate drops to 0 for single samples at 2500, 5000 and 7500 of each 8000. The rise back is
    // a step of 1, and so is the 2 at the start of a period, as it follows a 1.
    s.push_back(segment("legato retriggers fade and re-attack", times(0.005f, 0.05f, 0.7f, 0.1f, 1.0f), 40000,
                        [](std::size_t i, Jitter&) { const std::size_t t = i % 8000; return t == 0 ? 2.0f : (t % 2500 == 0 ? 0.0f : 1.0f); }));
    // Similar single-sample drops at 1700 and 3400 of each 5000, but with the trigger off, so a
    // rise of 1 does not start the envelope again.
    s.push_back(segment("legato without retrigger", times(0.005f, 0.05f, 0.7f, 0.1f, 0.0f), 20000,
                        [](std::size_t i, Jitter&) { const std::size_t t = i % 5000; return t == 0 ? 2.0f : (t % 1700 == 0 ? 0.0f : 1.0f); }));
    // Sustain 1.0 lies above the peak of 0.9, so the level jumps up where it would otherwise
    // decay.
    s.push_back(segment("sustain above the peak", times(0.002f, 0.05f, 1.0f, 0.1f, 0.0f), 20000, notes(10000, 8000)));
    // The gate moves by amounts such as 0.49, 0.01, 1.09 and 0.6 as well as by whole steps, so
    // both envelopes must draw the line between a note, a legato rise and a release at the same
    // place.
    s.push_back(segment("gates between the thresholds", times(0.002f, 0.02f, 0.4f, 0.05f, 1.0f), 20000,
                        [](std::size_t i, Jitter&) { const float v[] = {2.0f, 1.0f, 1.0f, 1.49f, 0.5f, 0.51f, 1.6f, 2.2f, 1.0f}; return v[(i / 1100) % 9]; }));
    // Each value holds for 700 samples, so NaN and the infinities are seen both as a change of the
    // gate and as a steady gate.
    s.push_back(segment("values that are not numbers", times(0.002f, 0.02f, 0.4f, 0.05f, 1.0f), 8000,
                        [](std::size_t i, Jitter&) { const float v[] = {2.0f, 1.0f, kNaN, 1.0f, kInf, 1.0f, -kInf, 0.0f}; return v[(i / 700) % 8]; }));
    // The segment before ends on a gate of 1, so this one opens with a falling gate. 20000 samples
    // are many times the 10 ms release.
    s.push_back(segment("silence", times(0.01f, 0.1f, 0.5f, 0.01f, 0.0f), 20000, [](std::size_t, Jitter&) { return 0.0f; }));
    return s;
}

TEST(MatchesReference, EnvelopeGivesTheSameBitsInEveryBlockPattern)
{
    expectSameBits(envelopeSession(), [](const auto& fast, const auto& plain) {
        // The stage is compared besides the level because two stages can show the same level for a
        // time, for example at the sustain level.
        return fast.currentStage() == plain.currentStage() && sameBits(fast.currentLevel(), plain.currentLevel());
    });
}

// Two envelopes on one gate in one loop, each with times of its own, against
// two plain ones. The first starts out holding a gate the second never saw,
// so the pair begins with envelopes that last saw different gates.
TEST(MatchesReference, EnvelopePairGivesTheSameBitsInEveryBlockPattern)
{
    const auto session = envelopeSession();
    for (const auto& pattern : kBlockPatterns) {
        Envelope fast[2];
        reference::ReferenceEnvelope plain[2];
        Jitter jitter;
        // A short held note for the first envelope only. Its last gate is then 1 while the second
        // envelope has seen no gate at all.
        const Signal leadIn = generate(300, [](std::size_t i, Jitter&) { return i == 0 ? 2.0f : 1.0f; }, jitter);
        session[0].applyFast(fast[0]);
        session[0].applyReference(plain[0]);
        // run() is given one input here, as an envelope reads only the gate.
        ASSERT_EQ(firstDifference(run(fast[0], {&leadIn}, pattern), run(plain[0], {&leadIn}, pattern)), -1);
        for (std::size_t k = 0; k < session.size(); ++k) {
            const auto& seg = session[k];
            // Takes the settings three segments further on, wrapping at the end, so the two
            // envelopes are in different stages on the same gate. The other segment's own gate is
            // not used.
            const auto& other = session[(k + 3) % session.size()];
            seg.applyFast(fast[0]);
            seg.applyReference(plain[0]);
            other.applyFast(fast[1]);
            other.applyReference(plain[1]);
            const Signal gate = generate(seg.length, seg.input0, jitter);
            Signal actual[2] = {Signal(seg.length), Signal(seg.length)};
            std::size_t next = 0;
            for (std::size_t start = 0; start < seg.length;) {
                // Cuts blocks in the same way as run(), which cannot be used because processPair
                // takes two envelopes and two outputs.
                const int n = int(std::min<std::size_t>(std::size_t(pattern[next++ % pattern.size()]), seg.length - start));
                Envelope::processPair(fast[0], fast[1], gate.data() + start, actual[0].data() + start,
                                      actual[1].data() + start, n);
                start += std::size_t(n);
            }
            for (int e = 0; e < 2; ++e) {
                // The plain envelopes have no pair form, so each runs alone over the same gate.
                // Since they share nothing, running them one after the other gives the result a
                // pair must match.
                const Signal expected = run(plain[e], {&gate}, pattern);
                const std::string where = seg.name + ", envelope " + std::to_string(e) + ", first block " + std::to_string(pattern[0]);
                ASSERT_EQ(firstDifference(actual[e], expected), -1) << where;
                ASSERT_EQ(fast[e].currentStage(), plain[e].currentStage()) << where;
                ASSERT_TRUE(sameBits(fast[e].currentLevel(), plain[e].currentLevel())) << where;
            }
        }
    }
}

// ---------------------------------------------------------------------------

using DcfSegment = Segment<Dcf, reference::ReferenceDcf>;

// Both types, both gains, the whole resonance range, the cutoff held, swept
// by envelopes and LFOs, jumping, settling, and pushed out of range, at the
// rates that hold the pole frequency and at those that do not.
std::vector<DcfSegment> dcfSession()
{
    // The audio is the same mix throughout: a sine of 0.5 plus noise of 0.4, so it stays within
    // 0.9. Only the cutoff offset differs between the segments built here.
    auto segment = [](std::string name, auto setup, std::size_t length, auto offset) {
        return DcfSegment{std::move(name), setup, setup, length,
                          [](std::size_t i, Jitter& j) { return float(0.5 * sine(i, 0.013)) + 0.4f * j(); }, offset};
    };
    // Sets all four selectors, so a segment using it does not depend on the settings before it.
    // The filter's state still carries over.
    auto settings = [](float rate, float type, float cutoff, float resonance, float norm) {
        return [=](auto& f) { f.setSampleRate(rate); f.set(0, type); f.set(1, cutoff); f.set(2, resonance); f.set(3, norm); };
    };
    // An offset that starts at depth, falls by a factor e every 3000 samples and jumps back at the
    // next period. With 9000 and 0.6 it reaches about 0.03 before the jump.
    auto decays = [](std::size_t period, float depth) {
        return [=](std::size_t i, Jitter&) { return depth * float(std::exp(-double(i % period) / 3000.0)); };
    };
    std::vector<DcfSegment> s;
    // Selectors 0, 2 and 3 keep their initial values, so this also compares the defaults of the
    // two filters.
    s.push_back(segment("low-pass from reset, held", [](auto& f) { f.setSampleRate(44100.0f); f.set(1, 0.4f); f.reset(); }, 20000,
                        [](std::size_t, Jitter&) { return 0.0f; }));
    // Only the resonance changes while the cutoff stands still. Coefficients that were refreshed
    // only when the cutoff moves would be stale here.
    s.push_back(segment("resonance changed, step held", [](auto& f) { f.set(2, 0.7f); }, 5000, [](std::size_t, Jitter&) { return 0.0f; }));
    // The same check for selector 3, again without any movement of the cutoff.
    s.push_back(segment("norm changed, step held", [](auto& f) { f.set(3, 1.0f); }, 5000, [](std::size_t, Jitter&) { return 0.0f; }));
    s.push_back(segment("low-pass swept by an envelope", settings(44100.0f, 0.0f, 0.3f, 0.2f, 0.0f), 40000, decays(9000, 0.6f)));
    // The offset swings by 0.3 around a cutoff of 0.5, so the sum stays between 0.2 and 0.8.
    s.push_back(segment("resonant low-pass, normalised, LFO", settings(44100.0f, 0.0f, 0.5f, 0.95f, 1.0f), 40000,
                        [](std::size_t i, Jitter&) { return float(0.3 * sine(i, 1.0 / 8000.0)); }));
    s.push_back(segment("high-pass swept, 48k", settings(48000.0f, 1.0f, 0.2f, 0.5f, 0.0f), 40000, decays(7000, 0.7f)));
    // The slow swing of 0.5 around 0.6 peaks at 1.1, just past the upper end, and stays there for
    // many samples.
    s.push_back(segment("high-pass normalised, slow LFO, 96k", settings(96000.0f, 1.0f, 0.6f, 0.8f, 1.0f), 40000,
                        [](std::size_t i, Jitter&) { return float(0.5 * sine(i, 1.0 / 30000.0)); }));
    // Changes only the cutoff, so the rate, high-pass type and normalisation come from the segment
    // before. 30000 samples give the smoother time to come to rest.
    s.push_back(segment("cutoff jump, smoother settling", [](auto& f) { f.set(1, 0.9f); }, 30000, [](std::size_t, Jitter&) { return 0.0f; }));
    // The offset reaches about 4 either way around a cutoff of 0.5, so the clamping at both ends
    // is in constant use.
    s.push_back(segment("offsets beyond both ends, 22.05k", settings(22050.0f, 0.0f, 0.5f, 1.0f, 1.0f), 20000,
                        [](std::size_t i, Jitter& j) { return float(3.0 * sine(i, 1.0 / 2000.0)) + j(); }));
    // The offset ramps from 0 down to -4.99 and starts again every 500 samples, so a cutoff
    // already at 0 is pushed further below its range.
    s.push_back(segment("high-pass at the lowest steps, 192k", settings(192000.0f, 1.0f, 0.0f, 0.3f, 1.0f), 20000,
                        [](std::size_t i, Jitter&) { return -0.01f * float(i % 500); }));
    // Poles that rounding would push onto the unit circle.
    s.push_back(segment("lowest steps at 1.536 MHz", [=](auto& f) { settings(1536000.0f, 0.0f, 0.0f, 0.0f, 0.0f)(f); f.reset(); }, 20000,
                        [](std::size_t i, Jitter&) { return 0.002f * float(i % 3000) / 3000.0f; }));
    // The reset follows the settings, so the filter starts clean at this rate instead of carrying
    // over state from the 1.536 MHz segment. The offset stays below 0.002.
    s.push_back(segment("lowest steps at 768 kHz, high-pass normalised", [=](auto& f) { settings(768000.0f, 1.0f, 0.0f, 0.0f, 1.0f)(f); f.reset(); }, 20000,
                        [](std::size_t i, Jitter&) { return 0.002f * float(i % 3000) / 3000.0f; }));
    // The integer division keeps the offset constant for 997 samples and then adds 0.02, so long
    // steady stretches alternate with single moves. It ends at 0.4, which takes the sum to 1.1.
    s.push_back(segment("steps moving now and then, 8k", settings(8000.0f, 0.0f, 0.7f, 0.6f, 0.0f), 20000,
                        [](std::size_t i, Jitter&) { return float(i / 997) * 0.02f; }));
    // Each value lasts 7 samples, so ordinary offsets return right after the odd ones and must
    // find both filters in the same state.
    s.push_back(segment("values that are not numbers", settings(44100.0f, 0.0f, 0.5f, 0.5f, 0.0f), 4000,
                        [](std::size_t i, Jitter&) { const float v[] = {0.0f, kNaN, kInf, -kInf, 1e30f, 0.1f}; return v[(i / 7) % 6]; }));
    // Loud enough, swept fast enough at full resonance, to reach the ceilings.
    for (float type : {0.0f, 1.0f}) {
        // Full resonance with normalisation on. The audio is about 16 times full scale and the
        // offset takes the cutoff between 0.05 and 0.95 every 2205 samples.
        auto loud = settings(44100.0f, type, 0.5f, 1.0f, 1.0f);
        // Built without the segment helper, because that would supply the quieter audio.
        s.push_back(DcfSegment{type == 0.0f ? "low-pass at its ceilings" : "high-pass at its ceilings", loud, loud, 30000,
                               [](std::size_t i, Jitter& j) { return float(16.0 * sine(i, 0.021)) + j(); },
                               [](std::size_t i, Jitter&) { return float(0.45 * sine(i, 20.0 / 44100.0)); }});
    }
    // Type, resonance and normalisation remain those of the loud high-pass segment; only the
    // cutoff is new. It shows whether both resets clear the same state.
    s.push_back(segment("after a reset", [](auto& f) { f.set(1, 0.35f); f.reset(); }, 10000, decays(4000, 0.4f)));
    return s;
}

TEST(MatchesReference, DcfGivesTheSameBitsInEveryBlockPattern)
{
    expectSameBits(dcfSession(), [](const auto& fast, const auto& plain) {
        // Only the smoothed cutoff is compared directly. A difference elsewhere in the filter's
        // state has to show in the audio of this or a following segment.
        return sameBits(fast.currentSmoothedCutoff(), plain.currentSmoothedCutoff());
    });
}

// ---------------------------------------------------------------------------

using GlideSegment = Segment<Glide, reference::ReferenceGlide>;

// Notes from silence and legato, up and down, portamento on and off and
// switched between blocks, slow and fast steps.
std::vector<GlideSegment> glideSession()
{
    // Both settings are given for each segment, so none depends on the switch or speed of the one
    // before.
    auto segment = [](std::string name, float enabled, float speed, std::size_t length, auto pitch, auto gate) {
        const auto setup = [=](auto& g) { g.set(0, enabled); g.set(1, speed); };
        return GlideSegment{std::move(name), setup, setup, length, pitch, gate};
    };
    // A note every `period` samples, from silence every third one.
    auto notes = [](std::size_t period) {
        return [=](std::size_t i, Jitter&) {
            const std::size_t t = i % period;
            const bool fresh = (i / period) % 3 == 0;
            return t == 0 ? (fresh ? 2.0f : 1.0f) : (fresh && t < 3 ? 0.0f : 1.0f);
        };
    };
    // Seven pitches in turn around 4800. Used with the same period as the gate, so the pitch
    // changes exactly at a note start: with 777, samples 1554 to 2330 play 5100.
    auto melody = [](std::size_t period) {
        return [=](std::size_t i, Jitter&) { const float steps[] = {0, 700, 300, 1200, -500, 0, 2400}; return 4800.0f + steps[(i / period) % 7]; };
    };
    std::vector<GlideSegment> s;
    s.push_back(segment("off", 0.0f, 0.3f, 20000, melody(777), notes(777)));
    // At speed 0 the pitch moves 1 cent per 100 samples, about 30 in a note of 3001, so the next
    // note arrives while the glide is still far from a target 700 cents away.
    s.push_back(segment("on, slow", 1.0f, 0.0f, 40000, melody(3001), notes(3001)));
    // At 101 cents per step most intervals are finished within 1500 samples, but the rise of 2400
    // cents needs 24 steps and is cut off by the next note.
    s.push_back(segment("on, fast", 1.0f, 1.0f, 30000, melody(1500), notes(1500)));
    // The switch is 0.2 here and 0.7 in the next segment, so both modules must turn the value into
    // on or off in the same way.
    s.push_back(segment("off again, mid-glide", 0.2f, 0.5f, 10000, melody(4000), notes(4000)));
    // Notes of 130 samples contain one or two points of the 100-sample grid, so the target changes
    // after almost every step.
    s.push_back(segment("on, medium, short notes", 0.7f, 0.5f, 20000, melody(130), notes(130)));
    // Pitch changes every 333 samples and gate every 250, so the odd values of one meet different
    // values of the other.
    s.push_back(segment("values that are not numbers", 1.0f, 0.5f, 5000,
                        [](std::size_t i, Jitter&) { const float v[] = {6000.0f, kNaN, kInf, 5000.0f, -kInf}; return v[(i / 333) % 5]; },
                        [](std::size_t i, Jitter&) { const float v[] = {2.0f, 1.0f, kNaN, 0.0f, 1.0f}; return v[(i / 250) % 5]; }));
    // With the glide off, the output should take up ordinary pitches again, whatever the odd
    // values left behind.
    s.push_back(segment("off after that", 0.0f, 0.5f, 5000, melody(900), notes(900)));
    return s;
}

TEST(MatchesReference, GlideGivesTheSameBitsInEveryBlockPattern)
{
    expectSameBits(glideSession(), [](const auto& fast, const auto& plain) {
        // The counter fixes where the next step of the grid falls. If it were off, the pitch could
        // still agree until that step.
        return sameBits(fast.currentPitch(), plain.currentPitch()) && fast.currentCounter() == plain.currentCounter();
    });
}

// ---------------------------------------------------------------------------

// The LFO as the voice drives it: on alternate blocks only moved on (advance)
// while nothing reads it, the rest processed; the moved-on stretch is
// written as zeros, so any drift shows in the processed blocks after it.
template <typename Module>
struct AlternatelyAdvanced {
    Module lfo;
    // Flipped before it is used, so the very first block is an advanced one. It is not reset
    // between segments, and a segment that fits into one block may therefore be wholly advanced or
    // wholly processed.
    bool advanceNext = false;

    // Forwarding set() and setSampleRate() lets one setup lambda serve both wrapped modules.
    void set(int selector, float value) { lfo.set(selector, value); }
    void setSampleRate(float rate) { lfo.setSampleRate(rate); }
    void process(const float* const* inputs, float* const* outputs, int n)
    {
        advanceNext = !advanceNext;
        if (!advanceNext) {
            lfo.process(inputs, outputs, n);
            return;
        }
        // Chosen at compile time: a module that has advance() uses it, and another is processed
        // into a scratch buffer. Both must end with the same phase and the same last gate.
        if constexpr (requires { lfo.advance(inputs, n); }) {
            lfo.advance(inputs, n);
        } else {
            std::vector<float> unread(static_cast<std::size_t>(n));
            float* scratch[] = {unread.data()};
            lfo.process(inputs, scratch, n);
        }
        // Both sides write zeros for the skipped block, so only the processed blocks can differ in
        // the comparison.
        std::fill(outputs[0], outputs[0] + n, 0.0f);
    }
};

using LfoSegment = Segment<AlternatelyAdvanced<Lfo>, AlternatelyAdvanced<reference::ReferenceLfo>>;

// Every waveform, free and restarted by notes, at rates and speeds whose
// ramps cross every binade, wrap often or hardly move, and increments that
// tie with half an ulp of some binade (rate 32768, speed 3 x 2^-16 Hz gives
// 3 x 2^-30 per sample).
std::vector<LfoSegment> lfoSession()
{
    auto segment = [](std::string name, float rate, float waveform, float mode, float trigger, float speed,
                      std::size_t length, std::size_t notePeriod) {
        // The setup sets every selector and the rate, so a segment keeps no setting from the one
        // before.
        const auto setup = [=](auto& l) {
            l.setSampleRate(rate);
            l.set(0, waveform);
            l.set(1, mode);
            l.set(3, trigger);
            l.set(2, speed);
        };
        // A note every `notePeriod` samples, from silence every third one.
        const auto gate = [=](std::size_t i, Jitter&) {
            const std::size_t t = i % notePeriod;
            const bool fresh = (i / notePeriod) % 3 == 0;
            return t == 0 ? (fresh ? 2.0f : 1.0f) : (fresh && t + 40 > notePeriod ? 0.0f : 1.0f);
        };
        return LfoSegment{std::move(name), setup, setup, length, gate, [](std::size_t, Jitter&) { return 0.0f; }};
    };
    std::vector<LfoSegment> s;
    const float tie = 3.0f / 65536.0f;
    // Index 7 is not a known waveform and plays the saw, so the fallback is compared as well.
    for (float waveform : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 7.0f}) {
        const std::string w = "waveform " + std::to_string(int(waveform));
        // 60000 samples at 2.3 Hz are a little over three cycles, so the ramp passes through 0 and
        // wraps several times.
        s.push_back(segment(w + ", free, 2.3 Hz", 44100.0f, waveform, 0.0f, 0.0f, 2.3f, 60000, 5000));
        s.push_back(segment(w + ", restarted, 7 Hz", 48000.0f, waveform, 1.0f, 0.0f, 7.0f, 30000, 1777));
        // One cycle would last 160000 samples, so the ramp moves by only 0.0000125 per sample and
        // rounding matters most.
        s.push_back(segment(w + ", restarted on legato too, 0.05 Hz", 8000.0f, waveform, 1.0f, 1.0f, 0.05f, 20000, 999));
        // A cycle takes 9600 samples at this rate, which gives about four wraps in the segment.
        s.push_back(segment(w + ", fast, 384k", 384000.0f, waveform, 0.0f, 0.0f, 40.0f, 40000, 3000));
        s.push_back(segment(w + ", half-ulp ties", 32768.0f, waveform, 1.0f, 0.0f, tie, 20000, 7000));
        // With speed 0 the increment is 0, so the phase must stand still over processed and
        // advanced blocks alike.
        s.push_back(segment(w + ", standing", 44100.0f, waveform, 0.0f, 0.0f, 0.0f, 3000, 1000));
        // 9000 Hz at a rate of 8000 moves the phase by 2.25 per sample, more than its whole range
        // of 2. Mode 0.5 is not exactly 1, so notes do not restart it.
        s.push_back(segment(w + ", far too fast", 8000.0f, waveform, 0.5f, 0.0f, 9000.0f, 3000, 300));
        // A NaN speed makes the increment NaN. The bitwise comparison still works, where == would
        // fail for every NaN sample.
        s.push_back(segment(w + ", not a number", 44100.0f, waveform, 0.0f, 0.0f, kNaN, 2000, 300));
    }
    return s;
}

TEST(MatchesReference, LfoGivesTheSameBitsInEveryBlockPatternProcessedOrMovedOn)
{
    // No state is compared here. Drift from an advanced block has to show in the samples of a
    // processed block after it.
    expectSameBits(lfoSession(), [](const auto&, const auto&) { return true; });
}

// ---------------------------------------------------------------------------

// Every block pattern over a long stretch: a lane of the jump-ahead one step
// off, or a state carried wrongly between blocks, shows at once.
TEST(MatchesReference, NoiseGivesTheSameBitsInEveryBlockPattern)
{
    // Silence that is passed only because run() takes the number of samples from its first input.
    const Signal length(300000);
    for (const auto& pattern : kBlockPatterns) {
        // New sources for each pattern, so every pattern compares the same stretch of noise from
        // the initial seed.
        NoiseSource fast;
        reference::ReferenceNoiseSource plain;
        const std::string where = "first block " + std::to_string(pattern[0]);
        ASSERT_EQ(firstDifference(run(fast, {&length}, pattern), run(plain, {&length}, pattern)), -1) << where;
        // The seed after the last block shows whether the generator moved on by exactly as many
        // steps as there were samples, even if the final block is short.
        EXPECT_EQ(fast.currentSeed(), plain.currentSeed()) << where;
    }
}

} // namespace
