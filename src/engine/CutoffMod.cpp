#include "engine/CutoffMod.h"

void CutoffMod::set(int selector, float value)
{
    switch (selector) {
    case kEnvDepth: envDepth = value; break;
    case kLfoDepth: lfoDepth = value; break;
    case kModWheelDepth: modWheelDepth = value; break;
    case kVelocityDepth: velocityDepth = value; break;
    case kBendDepth: bendDepth = value; break;
    default: break;
    }
}

void CutoffMod::process(const float* const* inputs, float* const* outputs, int n)
{
    const float* envelope = inputs[0];
    const float* lfo = inputs[1];
    const float* velocity = inputs[2];
    const float* modWheel = inputs[3];
    const float* bend = inputs[4];
    float* out = outputs[0];
    for (int i = 0; i < n; ++i)
        out[i] = envelope[i] * envDepth + lfo[i] * lfoDepth + velocity[i] * velocityDepth
               + modWheel[i] * modWheelDepth + bend[i] * bendDepth;
}
