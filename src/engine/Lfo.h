#pragma once

#include <cstdint>

/** Low-frequency oscillator: a phase ramp from -1 to +1 shaped into sine, saw,
 *  triangle, square or a random step held for one cycle.
 *
 *  In restart mode (mode exactly 1.0) a note from silence, or a legato note in
 *  trigger mode, sends the phase back to -1. Input 0 is the gate; output 0
 *  receives the signal. Speed is set in Hz.
 */
class Lfo {
public:
    enum Selector { kWaveform = 0, kMode = 1, kSpeed = 2, kTriggerMode = 3 };
    enum Waveform : std::int32_t { kSine = 0, kSaw = 1, kTriangle = 2, kSquare = 3, kRandom = 4 };

    void set(int selector, float value);
    void setSampleRate(float rate);
    void process(const float* const* inputs, float* const* outputs, int n);
    /// Moves the state on by n samples exactly as process would, writing no
    /// output: for a block where nothing reads the signal, so the phase, the
    /// restarts and the random steps are where they would have been when it
    /// is read again. Input 0 is the gate.
    void advance(const float* const* inputs, int n);

private:
    template <bool Writes>
    void runPhase(const float* gate, float* out, int n);
    template <bool Writes>
    void processRandom(float* out, int n);

    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    float speed = 0.0f;
    float previousGate = 0.0f;
    float triggerMode = 0.0f;
    float phaseIncrement = 0.0f;
    float phase = -1.0f;
    float mode = 0.0f;
    std::int32_t waveform = kSine;
    std::int32_t randomSeed = 4711;
    float randomValue = 0.0f;
};
