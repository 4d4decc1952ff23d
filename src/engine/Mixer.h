#pragma once

#include <cstdint>

/// Sums the three oscillators and the noise, each with its own gain. A
/// switched-off source is never read: its buffer is stale because the source
/// did not run.
///
/// inputs: {osc 1, osc 2, osc 3, noise}; outputs: {mix} (overwritten).
class Mixer {
public:
    static constexpr int kInputs = 4;
    /// Each input has a level (a linear gain) and an on flag (on when the
    /// value > 0.5): the levels come first, in input order, then the flags.
    enum Selector { kLevel = 0, kNoiseLevel = kLevel + 3, kOn = kInputs, kNoiseOn = kOn + 3 };
    static constexpr int levelOf(int input) { return kLevel + input; }
    static constexpr int switchOf(int input) { return kOn + input; }

    void set(int selector, float value);
    void process(const float* const* inputs, float* const* outputs, int n);

private:
    float levels[kInputs] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t enabled[kInputs] = {0, 0, 0, 0};
};
