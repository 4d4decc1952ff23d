/*
 * Moves the output pitch toward the incoming note pitch by a fixed step once every hundred
 * samples, so a wide interval takes longer than a narrow one. Pitch, last gate and sample counter
 * carry over between process calls, which keeps the result independent of how the samples are
 * split into blocks.
 */
#pragma once

// Portamento as a plain loop, one sample at a time: the yardstick the
// optimised module must match bit for bit. Test-only.

#include <cmath>
#include <cstdint>

namespace reference {

class ReferenceGlide {
public:
    /// 0 enabled (on at >= 0.5), 1 speed: step = floor(value x 100) + 1 cents.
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

inline void ReferenceGlide::set(int selector, float value)
{
    if (selector == 0)
        enabled = value;
    else if (selector == 1)
        step = std::floor(value * 100.0f) + 1.0f;
}

inline void ReferenceGlide::process(const float* const* inputs, float* const* outputs, int n)
{
    constexpr int32_t kStepInterval = 100;
    const float* notePitch = inputs[0];
    const float* gate = inputs[1];
    float* out = outputs[0];
    for (int i = 0; i < n; ++i) {
        // Tests the gate before previousGate is overwritten below. A new gate jumps to its note; a
        // pitch change under a held gate glides.
        if (enabled < 0.5f || (previousGate < 0.5f && gate[i] > 0.5f))
            current = notePitch[i];
        target = notePitch[i];
        previousGate = gate[i];
        if (counter >= kStepInterval) {
            counter = 0;
            if (target > current) {
                current = current + step;
                // Stops at the target: from 5200 to 5230 with step 26 the pitch goes 5226, then
                // 5230 instead of 5252. Landing exactly there also keeps the downward branch from
                // firing in the same sample.
                if (current > target)
                    current = target;
            }
            if (target < current) {
                current = current - step;
                if (current < target)
                    current = target;
            }
        }
        out[i] = current;
        counter = counter + 1;
    }
}

} // namespace reference
