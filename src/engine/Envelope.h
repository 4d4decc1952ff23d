#pragma once

#include <cstdint>

/** Gate-driven ADSR generator: linear attack capped at 0.9, exponential decay
 *  and release, and a short fade before re-attacking a retriggered legato note.
 *
 *  Input 0 is the gate (0 no key, 1 held, 2 for the first sample of a note from
 *  silence); output 0 receives the level per sample. Times are set in seconds.
 */
class Envelope {
public:
    enum Selector { kAttackTime = 0, kDecayTime = 1, kSustainLevel = 2, kReleaseTime = 3, kTriggerMode = 4 };
    enum Stage : std::int32_t { kAttack = 0, kDecay = 1, kSustain = 2, kRelease = 3, kIdle = 4, kFade = 5 };

    void set(int selector, float value);
    void setSampleRate(float rate);
    void reset();
    void process(const float* const* inputs, float* const* outputs, int n);
    /// Runs two envelopes on one gate in one loop, each exactly as its own
    /// process would: their serial level chains then overlap instead of
    /// running one after the other.
    static void processPair(Envelope& first, Envelope& second, const float* gate, float* firstOut, float* secondOut,
                            int n);

    std::int32_t currentStage() const { return stage; }
    float currentLevel() const { return level; }

private:
    // What one sample works on, held in registers over the block.
    struct Run {
        std::int32_t stage;
        float level;
        float lastGate;
        bool retrigger;
    };
    Run begin();
    void end(const Run& run);
    void step(Run& run, float gate) const;
    int advance(Run& run, float* out, int i, int end, bool stopAtChange) const;
    template <bool DecayA, bool DecayB>
    static int advanceBoth(Envelope& first, Envelope& second, Run& a, Run& b, float* firstOut, float* secondOut, int i,
                           int end);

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
