#include "engine/PitchMod.h"

void PitchMod::set(int selector, float value)
{
    switch (selector) {
    case kLfoDepth:
        lfoDepth = value;
        break;
    case kBendRange:
        bendRange = value;
        break;
    case kModWheelDepth:
        modWheelDepth = value;
        break;
    default:
        break;
    }
}

namespace {

// Restrict-qualified parameters: the voice never hands a module its own
// input as output, and saying so spares every block the overlap checks in
// front of the vector loop.
void modulate(const float* __restrict glide, const float* __restrict lfo, const float* __restrict bend,
              const float* __restrict modWheel, float* __restrict out, float depth, float wheelDepth, float range,
              int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = glide[i] + lfo[i] * (depth + modWheel[i] * wheelDepth) + bend[i] * range;
}

void bendOnly(const float* __restrict glide, const float* __restrict bend, float* __restrict out, float range, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = glide[i] + bend[i] * range;
}

} // namespace

void PitchMod::process(const float* const* inputs, float* const* outputs, int n)
{
    if (!readsLfo()) {
        bendOnly(inputs[0], inputs[2], outputs[0], bendRange, n);
        return;
    }
    modulate(inputs[0], inputs[1], inputs[2], inputs[3], outputs[0], lfoDepth, modWheelDepth, bendRange, n);
}
