#include "engine/Mixer.h"

#include <algorithm>

void Mixer::set(int selector, float value)
{
    if (selector >= kLevel && selector < kLevel + kInputs)
        levels[selector - kLevel] = value;
    else if (selector >= kOn && selector < kOn + kInputs)
        enabled[selector - kOn] = value > 0.5f ? 1 : 0;
}

namespace {

// Restrict-qualified: the mix is never one of its sources, so the vector
// loops need no overlap checks in front of them.
void scaleInto(const float* __restrict in, float* __restrict out, float level, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = 0.0f + in[i] * level;
}

void addScaled(const float* __restrict in, float* __restrict out, float level, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] += in[i] * level;
}

} // namespace

void Mixer::process(const float* const* inputs, float* const* outputs, int n)
{
    float* out = outputs[0];
    // The first source is added to zeros in the same pass that writes them.
    bool cleared = false;
    for (int k = 0; k < kInputs; ++k) {
        if (enabled[k] != 1)
            continue;
        if (!cleared) {
            scaleInto(inputs[k], out, levels[k], n);
            cleared = true;
        } else {
            addScaled(inputs[k], out, levels[k], n);
        }
    }
    if (!cleared)
        std::fill(out, out + n, 0.0f);
}
