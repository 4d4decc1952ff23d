#pragma once

/** Scales the pitch LFO into one oscillator's pulse-width modulation input.
 *  At depth zero the LFO is not read and the output is zeros: the oscillator
 *  adds it to the pulse width, where the sign of a zero makes no difference. */
class PwmDepth {
public:
    /// The only setting: whatever the selector, the value is the depth.
    enum Selector { kDepth = 0 };

    void set(int selector, float value);
    void process(const float* const* inputs, float* const* outputs, int n);
    bool readsLfo() const { return depth != 0.0f; }

private:
    float depth = 0.0f;
};
