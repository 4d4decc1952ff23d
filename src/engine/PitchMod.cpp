#include "engine/PitchMod.h"

void PitchMod::set(int selector, float value)
{
    switch (selector) {
    case 0:
        lfoDepth = value;
        break;
    case 1:
        bendRange = value;
        break;
    case 2:
        modWheelDepth = value;
        break;
    default:
        break;
    }
}

void PitchMod::process(const float* const* inputs, float* const* outputs, int n)
{
    const float* glide = inputs[0];
    const float* lfo = inputs[1];
    const float* bend = inputs[2];
    const float* modWheel = inputs[3];
    float* out = outputs[0];
    const float depth = lfoDepth;
    const float wheelDepth = modWheelDepth;
    const float range = bendRange;
    for (int i = 0; i < n; ++i)
        out[i] = glide[i] + lfo[i] * (depth + modWheel[i] * wheelDepth) + bend[i] * range;
}
