#pragma once

/** Sums the filter's five modulation sources, each with its own depth, into a
 *  cutoff offset on the 0..1 cutoff scale (1.0 spans the whole range).
 *
 *  Inputs: filter envelope, filter LFO, velocity, mod wheel, pitch bend. A
 *  source whose depth is zero is not read; the sum then differs from the full
 *  one at most in the sign of a zero.
 */
class CutoffMod {
public:
    enum Selector { kEnvDepth = 0, kLfoDepth = 1, kModWheelDepth = 2, kVelocityDepth = 3, kBendDepth = 4 };

    void set(int selector, float value);
    void process(const float* const* inputs, float* const* outputs, int n);
    /// False while the LFO's depth is zero: process then never reads input 1.
    bool readsLfo() const { return lfoDepth != 0.0f; }

private:
    float lfoDepth = 0.0f;
    float envDepth = 0.0f;
    float modWheelDepth = 0.5f;
    float velocityDepth = 0.0f;
    float bendDepth = 0.0f;
};
