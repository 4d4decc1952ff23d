#include "engine/Envelope.h"

#include "engine/GateScan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr float kPeak = 0.9f;
constexpr float kFadeEnd = 0.1f;
constexpr float kSilence = 0.0001f;
// One decade in 352.8 samples, independent of the sample rate, so a retrigger
// clicks no louder at high rates.
constexpr double kFadeFactor = 0.9934946502680146;
constexpr double kLnTen = 2.30258509;

float decadeFactor(float inverseSampleRate, float seconds)
{
    return static_cast<float>(std::exp(-kLnTen * inverseSampleRate / seconds));
}

} // namespace

void Envelope::set(int selector, float value)
{
    switch (selector) {
    case kAttackTime: attackStep = inverseSampleRate / value; break;
    case kDecayTime: decayFactor = decadeFactor(inverseSampleRate, value); break;
    case kSustainLevel: sustainLevel = value; break;
    case kReleaseTime: releaseFactor = decadeFactor(inverseSampleRate, value); break;
    case kTriggerMode: triggerMode = value; break;
    default: break;
    }
}

// The time factors stay as they are: the plug-in re-applies every parameter
// after a rate change.
void Envelope::setSampleRate(float rate)
{
    sampleRate = rate;
    inverseSampleRate = 1.0f / rate;
}

void Envelope::reset()
{
    level = 0.0f;
    stage = kIdle;
    previousGate = 0.0f;
}

// The state moves to registers for the block. The decaying stages add no
// offset against denormal numbers: the audio thread flushes them.
Envelope::Run Envelope::begin()
{
    return Run{stage, level, previousGate, triggerMode >= 0.5f};
}

void Envelope::end(const Run& run)
{
    stage = run.level < kSilence && run.stage != kAttack ? kIdle : run.stage;
    level = run.level;
    previousGate = run.lastGate;
}

[[gnu::always_inline]] inline void Envelope::step(Run& run, float g) const
{
    const float rise = g - run.lastGate;
    run.lastGate = g;
    if (rise > 1.5f)
        run.stage = kAttack; // from the current level, so a fast repeat does not click
    else if (rise > 0.5f && run.retrigger)
        run.stage = kFade;
    if (g < 0.5f)
        run.stage = kRelease;

    float value = run.level;
    switch (run.stage) {
    case kAttack:
        value = value + attackStep;
        if (value > kPeak) {
            value = kPeak;
            run.stage = kDecay;
        }
        break;
    case kDecay:
        value = value * decayFactor;
        if (value <= sustainLevel) {
            value = sustainLevel;
            run.stage = kSustain;
        }
        break;
    case kSustain: break;
    case kRelease: value = value * releaseFactor; break;
    case kFade:
        value = static_cast<float>(value * kFadeFactor);
        if (value < kFadeEnd)
            run.stage = kAttack;
        break;
    case kIdle:
    default: value = 0.0f; break;
    }
    run.level = value;
}

namespace {

// The first sample from `i` on where the gate starts a note or a fade, or
// closes on an envelope not yet releasing; `last` follows the gate up to it.
// Between such samples the stages only run their own course.
int quietUntil(const float* gate, int i, int n, float& last, float riseLimit, bool releasing)
{
    const float closed = releasing ? -std::numeric_limits<float>::infinity() : 0.5f;
    return gate::nextEvent(gate, i, n, last, riseLimit, closed);
}

} // namespace

// The stages over gate-quiet samples [i, end), each in a loop of its own so
// the level's chain carries no stage dispatch. With stopAtChange it returns
// at the first sample after the stage changed.
int Envelope::advance(Run& run, float* out, int i, int end, bool stopAtChange) const
{
    // Locals: the output could alias the settings and the run, which would
    // otherwise be read again after every store.
    const float attack = attackStep, decay = decayFactor, sustain = sustainLevel, release = releaseFactor;
    while (i < end) {
        const std::int32_t before = run.stage;
        float value = run.level;
        switch (run.stage) {
        case kAttack:
            for (; i < end; ++i) {
                value = value + attack;
                if (value > kPeak) {
                    value = kPeak;
                    run.stage = kDecay;
                    out[i++] = value;
                    break;
                }
                out[i] = value;
            }
            break;
        case kDecay:
            for (; i < end; ++i) {
                value = value * decay;
                if (value <= sustain) {
                    value = sustain;
                    run.stage = kSustain;
                    out[i++] = value;
                    break;
                }
                out[i] = value;
            }
            break;
        case kSustain:
            std::fill(out + i, out + end, value);
            i = end;
            break;
        case kRelease:
            for (; i < end; ++i) {
                value = value * release;
                out[i] = value;
            }
            break;
        case kFade:
            for (; i < end; ++i) {
                value = static_cast<float>(value * kFadeFactor);
                out[i] = value;
                if (value < kFadeEnd) {
                    run.stage = kAttack;
                    ++i;
                    break;
                }
            }
            break;
        case kIdle:
        default:
            value = 0.0f;
            std::fill(out + i, out + end, value);
            i = end;
            break;
        }
        run.level = value;
        if (stopAtChange && run.stage != before)
            break;
    }
    return i;
}

void Envelope::process(const float* const* inputs, float* const* outputs, int n)
{
    const float* gate = inputs[0];
    float* out = outputs[0];
    Run run = begin();
    const float riseLimit = run.retrigger ? 0.5f : 1.5f;
    for (int i = 0; i < n;) {
        const int end = quietUntil(gate, i, n, run.lastGate, riseLimit, run.stage == kRelease);
        advance(run, out, i, end, false);
        if (end == n)
            break;
        step(run, gate[end]);
        out[end] = run.level;
        i = end + 1;
    }
    end(run);
}

namespace {

bool multiplies(std::int32_t stage) { return stage == Envelope::kDecay || stage == Envelope::kRelease; }

} // namespace

// Both in decay or release: one loop, the two multiply-add chains side by
// side, until a decay reaches its sustain level. Releases never end on their
// own, so their loops test nothing.
template <bool DecayA, bool DecayB>
int Envelope::advanceBoth(Envelope& first, Envelope& second, Run& a, Run& b, float* firstOut, float* secondOut,
                          int i, int end)
{
    const float factorA = DecayA ? first.decayFactor : first.releaseFactor;
    const float factorB = DecayB ? second.decayFactor : second.releaseFactor;
    const float sustainA = first.sustainLevel, sustainB = second.sustainLevel;
    float valueA = a.level, valueB = b.level;
    for (; i < end; ++i) {
        valueA = valueA * factorA;
        valueB = valueB * factorB;
        const bool doneA = DecayA && valueA <= sustainA;
        const bool doneB = DecayB && valueB <= sustainB;
        if (doneA || doneB) {
            if (doneA) {
                valueA = sustainA;
                a.stage = kSustain;
            }
            if (doneB) {
                valueB = sustainB;
                b.stage = kSustain;
            }
            firstOut[i] = valueA;
            secondOut[i] = valueB;
            ++i;
            break;
        }
        firstOut[i] = valueA;
        secondOut[i] = valueB;
    }
    a.level = valueA;
    b.level = valueB;
    return i;
}

void Envelope::processPair(Envelope& first, Envelope& second, const float* gate, float* firstOut, float* secondOut,
                           int n)
{
    Run a = first.begin();
    Run b = second.begin();
    const float riseLimit = a.retrigger || b.retrigger ? 0.5f : 1.5f;
    // The gate scan follows one last gate for both; envelopes that last saw
    // different gates take the first sample one at a time.
    int i = 0;
    if (n > 0 && std::memcmp(&a.lastGate, &b.lastGate, sizeof a.lastGate) != 0) {
        first.step(a, gate[0]);
        second.step(b, gate[0]);
        firstOut[0] = a.level;
        secondOut[0] = b.level;
        i = 1;
    }
    while (i < n) {
        float last = a.lastGate;
        const int end = quietUntil(gate, i, n, last, riseLimit, a.stage == kRelease && b.stage == kRelease);
        a.lastGate = b.lastGate = last;
        while (i < end) {
            if (multiplies(a.stage) && multiplies(b.stage)) {
                const auto both = a.stage == kDecay ? (b.stage == kDecay ? &advanceBoth<true, true> : &advanceBoth<true, false>)
                                                    : (b.stage == kDecay ? &advanceBoth<false, true> : &advanceBoth<false, false>);
                i = both(first, second, a, b, firstOut, secondOut, i, end);
            } else if (!multiplies(a.stage)) {
                const int next = first.advance(a, firstOut, i, end, true);
                second.advance(b, secondOut, i, next, false);
                i = next;
            } else {
                const int next = second.advance(b, secondOut, i, end, true);
                first.advance(a, firstOut, i, next, false);
                i = next;
            }
        }
        if (end == n)
            break;
        first.step(a, gate[end]);
        second.step(b, gate[end]);
        firstOut[end] = a.level;
        secondOut[end] = b.level;
        i = end + 1;
    }
    first.end(a);
    second.end(b);
}
