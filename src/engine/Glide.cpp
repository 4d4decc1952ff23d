#include "engine/Glide.h"

#include <cmath>

void Glide::set(int selector, float value)
{
    if (selector == 0)
        enabled = value;
    else if (selector == 1)
        step = std::floor(value * 100.0f) + 1.0f;
}

void Glide::process(const float* const* inputs, float* const* outputs, int n)
{
    constexpr int32_t kStepInterval = 100;
    const float* notePitch = inputs[0];
    const float* gate = inputs[1];
    float* out = outputs[0];
    for (int i = 0; i < n; ++i) {
        if (enabled < 0.5f || (previousGate < 0.5f && gate[i] > 0.5f))
            current = notePitch[i];
        target = notePitch[i];
        previousGate = gate[i];
        if (counter >= kStepInterval) {
            counter = 0;
            if (target > current) {
                current = current + step;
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
