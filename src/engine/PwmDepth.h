#pragma once

/** Scales the pitch LFO into one oscillator's pulse-width modulation input. */
class PwmDepth {
public:
    void set(int selector, float value);
    void process(const float* const* inputs, float* const* outputs, int n);

private:
    float depth = 0.0f;
};
