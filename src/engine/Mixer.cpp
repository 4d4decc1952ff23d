#include "engine/Mixer.h"

#include <algorithm>

void Mixer::set(int selector, float value)
{
    if (selector >= 0 && selector < kInputs)
        levels[selector] = value;
    else if (selector >= kInputs && selector < 2 * kInputs)
        enabled[selector - kInputs] = value > 0.5f ? 1 : 0;
}

void Mixer::process(const float* const* inputs, float* const* outputs, int n)
{
    float* out = outputs[0];
    // The first source is added to zeros in the same pass that writes them.
    bool cleared = false;
    for (int k = 0; k < kInputs; ++k) {
        if (enabled[k] != 1)
            continue;
        const float* in = inputs[k];
        const float level = levels[k];
        if (!cleared) {
            for (int i = 0; i < n; ++i)
                out[i] = 0.0f + in[i] * level;
            cleared = true;
        } else {
            for (int i = 0; i < n; ++i)
                out[i] += in[i] * level;
        }
    }
    if (!cleared)
        std::fill(out, out + n, 0.0f);
}
