#include "engine/PwmDepth.h"

// The module has one setting, so every selector sets it.
void PwmDepth::set(int /*selector*/, float value) { depth = value; }

namespace {

// Restrict-qualified: the output is never the input, so the vector loop
// needs no overlap check in front of it.
void scale(const float* __restrict lfo, float* __restrict out, float depth, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = lfo[i] * depth;
}

} // namespace

void PwmDepth::process(const float* const* inputs, float* const* outputs, int n)
{
    if (depth == 0.0f) {
        float* out = outputs[0];
        for (int i = 0; i < n; ++i)
            out[i] = 0.0f;
        return;
    }
    scale(inputs[0], outputs[0], depth, n);
}
