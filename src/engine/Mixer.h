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

    /// 0..3 levels (linear gains), 4..7 on flags (on when value > 0.5).
    void set(int selector, float value);
    void process(const float* const* inputs, float* const* outputs, int n);

private:
    float levels[kInputs] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t enabled[kInputs] = {0, 0, 0, 0};
};
