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

void Envelope::process(const float* const* inputs, float* const* outputs, int n)
{
    const float* gate = inputs[0];
    float* out = outputs[0];
    denormalOffset = -denormalOffset;

    // Locals: the output buffer could alias the members and force them
    // through memory on every sample.
    std::int32_t current = stage;
    float value = level;
    float lastGate = previousGate;
    const bool retrigger = triggerMode >= 0.5f;
    for (int i = 0; i < n; ++i) {
        if (current == kSustain) {
            // Held at the sustain level, which only a new trigger or the
            // release leaves: those samples repeat the level.
            int end = i;
            while (end < n) {
                const float g = gate[end];
                const float rise = g - lastGate;
                if (rise > 1.5f || (rise > 0.5f && retrigger) || g < 0.5f)
                    break;
                lastGate = g;
                ++end;
            }
            std::fill(out + i, out + end, value);
            i = end;
            if (i == n)
                break;
        }
        const float g = gate[i];
        const float rise = g - lastGate;
        lastGate = g;
        if (rise > 1.5f)
            current = kAttack; // from the current level, so a fast repeat does not click
        else if (rise > 0.5f && retrigger)
            current = kFade;
        if (g < 0.5f)
            current = kRelease;

        switch (current) {
        case kAttack:
            value = value + attackStep;
            if (value > kPeak) {
                value = kPeak;
                current = kDecay;
            }
            break;
        case kDecay:
            value = value * decayFactor + denormalOffset;
            if (value <= sustainLevel) {
                value = sustainLevel;
                current = kSustain;
            }
            break;
        case kSustain: break;
        case kRelease: value = value * releaseFactor + denormalOffset; break;
        case kFade:
            value = static_cast<float>(value * kFadeFactor);
            if (value < kFadeEnd)
                current = kAttack;
            break;
        case kIdle:
        default: value = 0.0f; break;
        }
        out[i] = value;
    }

    if (value < kSilence && current != kAttack)
        current = kIdle;
    stage = current;
    level = value;
    previousGate = lastGate;
}
