#pragma once

// The envelope as a plain loop, one sample at a time, kept as the yardstick
// the optimised engine must match bit for bit. Test-only.

#include <cmath>
#include <cstdint>

namespace reference {

class ReferenceEnvelope {
public:
    enum Selector { kAttackTime = 0, kDecayTime = 1, kSustainLevel = 2, kReleaseTime = 3, kTriggerMode = 4 };
    enum Stage : std::int32_t { kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3, kIdle = 4, kFade = 5 };

    void set(int selector, float value);
    void setSampleRate(float rate);
    void reset();
    void process(const float* const* inputs, float* const* outputs, int n);

    std::int32_t currentStage() const { return stage; }
    float currentLevel() const { return level; }

private:
    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float attackStep = 1.0f;
    float decayFactor = 0.0f;
    float sustainLevel = 0.0f;
    float releaseFactor = 0.0f;
    float triggerMode = 0.0f;
    float previousGate = 0.0f;
    std::int32_t stage = kIdle;
    float level = 0.0f;
};

namespace detail {

constexpr float kPeak = 0.9f;
constexpr float kFadeEnd = 0.1f;
constexpr float kSilence = 0.0001f;
// One decade in 352.8 samples, independent of the sample rate, so a retrigger
// clicks no louder at high rates.
constexpr double kFadeFactor = 0.9934946502680146;
constexpr double kLnTen = 2.30258509;

inline float decadeFactor(float inverseSampleRate, float seconds)
{
    return static_cast<float>(std::exp(-kLnTen * inverseSampleRate / seconds));
}

} // namespace detail

inline void ReferenceEnvelope::set(int selector, float value)
{
    switch (selector) {
    case kAttackTime: attackStep = inverseSampleRate / value; break;
    case kDecayTime: decayFactor = detail::decadeFactor(inverseSampleRate, value); break;
    case kSustainLevel: sustainLevel = value; break;
    case kReleaseTime: releaseFactor = detail::decadeFactor(inverseSampleRate, value); break;
    case kTriggerMode: triggerMode = value; break;
    default: break;
    }
}

// The time factors stay as they are: the plug-in re-applies every parameter
// after a rate change.
inline void ReferenceEnvelope::setSampleRate(float rate)
{
    sampleRate = rate;
    inverseSampleRate = 1.0f / rate;
}

inline void ReferenceEnvelope::reset()
{
    level = 0.0f;
    stage = kIdle;
    previousGate = 0.0f;
}

inline void ReferenceEnvelope::process(const float* const* inputs, float* const* outputs, int n)
{
    const float* gate = inputs[0];
    float* out = outputs[0];

    // Locals: the output buffer could alias the members and force them
    // through memory on every sample.
    std::int32_t current = stage;
    float value = level;
    float lastGate = previousGate;
    for (int i = 0; i < n; ++i) {
        const float g = gate[i];
        const float rise = g - lastGate;
        lastGate = g;
        if (rise > 1.5f)
            current = kAttack; // from the current level, so a fast repeat does not click
        else if (rise > 0.5f && triggerMode >= 0.5f)
            current = kFade;
        if (g < 0.5f)
            current = kRelease;

        switch (current) {
        case kAttack:
            value = value + attackStep;
            if (value > detail::kPeak) {
                value = detail::kPeak;
                current = kDecay;
            }
            break;
        case kDecay:
            value = value * decayFactor;
            if (value <= sustainLevel) {
                value = sustainLevel;
                current = kSustain;
            }
            break;
        case kSustain: break;
        case kRelease: value = value * releaseFactor; break;
        case kFade:
            value = static_cast<float>(value * detail::kFadeFactor);
            if (value < detail::kFadeEnd)
                current = kAttack;
            break;
        case kIdle:
        default: value = 0.0f; break;
        }
        out[i] = value;
    }

    if (value < detail::kSilence && current != kAttack)
        current = kIdle;
    stage = current;
    level = value;
    previousGate = lastGate;
}

} // namespace reference
