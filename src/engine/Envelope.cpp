#include "engine/Envelope.h"

#include <algorithm>
#include <cmath>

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

// The block's offset sign flips, then the state moves to registers.
Envelope::Run Envelope::begin()
{
    denormalOffset = -denormalOffset;
    return Run{stage, level, previousGate, triggerMode >= 0.5f, denormalOffset};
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
        value = value * decayFactor + run.offset;
        if (value <= sustainLevel) {
            value = sustainLevel;
            run.stage = kSustain;
        }
        break;
    case kSustain: break;
    case kRelease: value = value * releaseFactor + run.offset; break;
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

void Envelope::process(const float* const* inputs, float* const* outputs, int n)
{
    const float* gate = inputs[0];
    float* out = outputs[0];
    Run run = begin();
    for (int i = 0; i < n; ++i) {
        if (run.stage == kSustain) {
            // Held at the sustain level, which only a new trigger or the
            // release leaves: those samples repeat the level.
            int end = i;
            while (end < n) {
                const float g = gate[end];
                const float rise = g - run.lastGate;
                if (rise > 1.5f || (rise > 0.5f && run.retrigger) || g < 0.5f)
                    break;
                run.lastGate = g;
                ++end;
            }
            std::fill(out + i, out + end, run.level);
            i = end;
            if (i == n)
                break;
        }
        step(run, gate[i]);
        out[i] = run.level;
    }
    end(run);
}

void Envelope::processPair(Envelope& first, Envelope& second, const float* gate, float* firstOut, float* secondOut,
                           int n)
{
    Run a = first.begin();
    Run b = second.begin();
    for (int i = 0; i < n; ++i) {
        const float g = gate[i];
        first.step(a, g);
        second.step(b, g);
        firstOut[i] = a.level;
        secondOut[i] = b.level;
    }
    first.end(a);
    second.end(b);
}
