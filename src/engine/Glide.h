#pragma once

#include <cstdint>

/// Portamento: follows the note pitch in whole-cent steps taken on a
/// free-running grid of 100 samples. A note from silence jumps straight to its
/// pitch; only legato notes glide.
///
/// inputs: {note pitch in cents, gate}; outputs: {gliding pitch in cents}.
class Glide {
public:
    /// Enabled is on at >= 0.5; speed gives a step of floor(value x 100) + 1
    /// cents.
    enum Selector { kEnabled = 0, kSpeed = 1 };

    void set(int selector, float value);
    void process(const float* const* inputs, float* const* outputs, int n);

    float currentPitch() const { return current; }
    int32_t currentCounter() const { return counter; }

private:
    float enabled = 1.0f;
    float current = 5200.0f;
    float target = 5200.0f;
    float step = 1.0f;
    float previousGate = 0.0f;
    int32_t counter = 0;
};
