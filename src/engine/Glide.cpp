#include "engine/Glide.h"

#include <algorithm>
#include <cmath>

void Glide::set(int selector, float value)
{
    if (selector == kEnabled)
        enabled = value;
    else if (selector == kSpeed)
        step = std::floor(value * 100.0f) + 1.0f;
}

void Glide::process(const float* const* inputs, float* const* outputs, int n)
{
    constexpr int32_t kStepInterval = 100;
    const float* notePitch = inputs[0];
    const float* gate = inputs[1];
    float* out = outputs[0];
    if (n <= 0)
        return;

    // Off, every sample jumps to the note, so the steps never move it: the
    // output is the note pitch, and the counter runs on its grid alone.
    if (enabled < 0.5f) {
        std::copy(notePitch, notePitch + n, out);
        const int32_t start = counter >= kStepInterval ? 0 : counter;
        counter = (start + n - 1) % kStepInterval + 1;
        current = target = notePitch[n - 1];
        previousGate = gate[n - 1];
        return;
    }

    // Locals: the output buffer could alias the members.
    float pitch = current;
    float goal = target;
    float lastGate = previousGate;
    int32_t count = counter;
    const float stepSize = step;
    for (int i = 0; i < n; ++i) {
        if (lastGate < 0.5f && gate[i] > 0.5f)
            pitch = notePitch[i];
        goal = notePitch[i];
        lastGate = gate[i];
        if (count >= kStepInterval) {
            count = 0;
            if (goal > pitch) {
                pitch = pitch + stepSize;
                if (pitch > goal)
                    pitch = goal;
            }
            if (goal < pitch) {
                pitch = pitch - stepSize;
                if (pitch < goal)
                    pitch = goal;
            }
        }
        out[i] = pitch;
        count = count + 1;
    }
    current = pitch;
    target = goal;
    previousGate = lastGate;
    counter = count;
}
