#include "engine/OutputAmp.h"

#include <cmath>

void OutputAmp::set(int selector, float value)
{
    switch (selector) {
    case kVolume:
        volume = value;
        break;
    case kVelocityDepth:
        velocityDepth = (value - 0.5f) * 2.0f;
        break;
    case kVelocityOn:
        velocityOn = value > 0.0f;
        break;
    default:
        break;
    }
}

namespace {

// The voice's three inputs: audio, envelope, velocity curve.
struct VoiceInputs {
    const float* x;
    const float* e;
    const float* c;
};

// Into one output: added, or written over what the host left there.
template <bool Replace>
[[gnu::always_inline]] inline void put(float& out, float s)
{
    if constexpr (Replace)
        out = s;
    else
        out += s;
}

// Restrict-qualified: the host's buffers are not the engine's, and the two
// outputs are apart here, so the vector loops need no overlap checks.
template <bool Replace, typename Sample>
void intoOne(const float* __restrict x, const float* __restrict e, const float* __restrict c,
             float* __restrict out, int n, Sample sample)
{
    for (int i = 0; i < n; ++i)
        put<Replace>(out[i], sample(x[i], e[i], c[i]));
}

template <bool Replace, typename Sample>
void intoTwo(const float* __restrict x, const float* __restrict e, const float* __restrict c,
             float* __restrict left, float* __restrict right, int n, Sample sample)
{
    for (int i = 0; i < n; ++i) {
        const float s = sample(x[i], e[i], c[i]);
        put<Replace>(left[i], s);
        put<Replace>(right[i], s);
    }
}

// The voice into both outputs, or once when the host handed the same buffer
// (or only one) for both: added twice it would come out twice as loud.
template <bool Replace, typename Sample>
void putVoice(const VoiceInputs& in, float* left, float* right, int n, Sample sample)
{
    if (right == nullptr || right == left)
        intoOne<Replace>(in.x, in.e, in.c, left, n, sample);
    else
        intoTwo<Replace>(in.x, in.e, in.c, left, right, n, sample);
}

} // namespace

void OutputAmp::process(const float* const* inputs, float* const* outputs, int n)
{
    render<false>(inputs, outputs, n);
}

void OutputAmp::processReplacing(const float* const* inputs, float* const* outputs, int n)
{
    render<true>(inputs, outputs, n);
}

template <bool Replace>
void OutputAmp::render(const float* const* inputs, float* const* outputs, int n)
{
    const VoiceInputs in{inputs[0], inputs[1], inputs[2]};
    float* left = outputs[0];
    float* right = outputs[1];
    // Settings are read once, so each block runs one branch-free loop.
    const float gain = volume;
    const float d = velocityDepth;
    if (!velocityOn) {
        const float fixedGain = gain * 0.8f;
        putVoice<Replace>(in, left, right, n, [=](float x, float e, float) { return x * e * fixedGain; });
    } else if (d > 0.0f) {
        const float rest = 1.0f - d;
        putVoice<Replace>(in, left, right, n, [=](float x, float e, float c) { return (c * d + rest) * e * x * gain; });
    } else if (d == 0.0f) {
        putVoice<Replace>(in, left, right, n, [=](float x, float e, float) { return e * x * gain; });
    } else {
        // Inverted response: soft notes louder.
        const float depth = std::fabs(d);
        const float rest = 1.0f - depth;
        putVoice<Replace>(in, left, right, n,
                          [=](float x, float e, float c) { return (depth * (1.0f - c) + rest) * e * x * gain; });
    }
}
