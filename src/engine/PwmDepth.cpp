#include "engine/PwmDepth.h"

// The module has one setting, so every selector sets it.
void PwmDepth::set(int /*selector*/, float value) { depth = value; }

void PwmDepth::process(const float* const* inputs, float* const* outputs, int n)
{
    const float* lfo = inputs[0];
    float* out = outputs[0];
    // A local: the output could alias the member, which would have to be
    // checked for before the vector loop.
    const float d = depth;
    for (int i = 0; i < n; ++i)
        out[i] = lfo[i] * d;
}
