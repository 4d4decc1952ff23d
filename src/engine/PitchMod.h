#pragma once

/// An oscillator's pitch: the gliding note plus LFO vibrato (its own depth
/// plus the mod wheel's share) plus pitch bend.
///
/// inputs: {gliding pitch, oscillator LFO, pitch bend, mod wheel};
/// outputs: {pitch in cents}. With both LFO depths at zero the LFO and the
/// wheel are not read; the pitch then differs at most in the sign of a zero,
/// which the oscillator's rounding onto whole cents does not see.
class PitchMod {
public:
    /// All in cents.
    enum Selector { kLfoDepth = 0, kBendRange = 1, kModWheelDepth = 2 };

    void set(int selector, float value);
    void process(const float* const* inputs, float* const* outputs, int n);
    bool readsLfo() const { return lfoDepth != 0.0f || modWheelDepth != 0.0f; }

private:
    float lfoDepth = 0.0f;
    float bendRange = 0.0f;
    float modWheelDepth = 0.0f;
};
