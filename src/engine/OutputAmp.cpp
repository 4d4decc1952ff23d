#include "engine/OutputAmp.h"

#include <cmath>

void OutputAmp::set(int selector, float value)
{
    switch (selector) {
    case 0:
        volume = value;
        break;
    case 1:
        velocityDepth = (value - 0.5f) * 2.0f;
        break;
    case 2:
        velocityOn = value > 0.0f;
        break;
    default:
        break;
    }
}

namespace {

// Adds sample(i) into both outputs, or once when the host handed the same
// buffer (or only one) for both: the voice must not come out twice as loud.
template <typename Sample>
void addVoice(float* left, float* right, int n, Sample sample)
{
    if (right == nullptr || right == left) {
        for (int i = 0; i < n; ++i)
            left[i] += sample(i);
        return;
    }
    for (int i = 0; i < n; ++i) {
        const float s = sample(i);
        left[i] += s;
        right[i] += s;
    }
}

} // namespace

void OutputAmp::process(const float* const* inputs, float* const* outputs, int n)
{
    const float* x = inputs[0];
    const float* e = inputs[1];
    const float* c = inputs[2];
    float* left = outputs[0];
    float* right = outputs[1];
    // Settings are read once, so each block runs one branch-free loop.
    const float gain = volume;
    const float d = velocityDepth;
    if (!velocityOn) {
        const float fixedGain = gain * 0.8f;
        addVoice(left, right, n, [=](int i) { return x[i] * e[i] * fixedGain; });
    } else if (d > 0.0f) {
        const float rest = 1.0f - d;
        addVoice(left, right, n, [=](int i) { return (c[i] * d + rest) * e[i] * x[i] * gain; });
    } else if (d == 0.0f) {
        addVoice(left, right, n, [=](int i) { return e[i] * x[i] * gain; });
    } else {
        // Inverted response: soft notes louder.
        const float depth = std::fabs(d);
        const float rest = 1.0f - depth;
        addVoice(left, right, n, [=](int i) { return (depth * (1.0f - c[i]) + rest) * e[i] * x[i] * gain; });
    }
}
