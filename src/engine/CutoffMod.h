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

    CutoffMod() { chooseSum(); }

    void set(int selector, float value);
    void process(const float* const* inputs, float* const* outputs, int n);
    /// False while the LFO's depth is zero: process then never reads input 1.
    bool readsLfo() const { return depths[1] != 0.0f; }

    using Sum = void (*)(const float* const* sources, const float* depths, float* out, int n);

private:
    static constexpr int kTerms = 5;
    // By input: envelope, LFO, velocity, wheel, bend.
    float depths[kTerms] = {0.0f, 0.0f, 0.0f, 0.5f, 0.0f};
    // The sum over the sources whose depth is not zero, chosen when a depth is set.
    Sum sum = nullptr;

    void chooseSum();
};
