#pragma once

#include <cstdint>

/** Four-pole resonant filter, low-pass or high-pass: two identical two-pole
 *  sections in series.
 *
 *  The cutoff (0..1) is smoothed, offset per sample by input 1 and quantised to
 *  8192 exponential steps from 20 Hz to 16241.7 Hz; coefficients are recomputed
 *  only when the step changes or a setting does. Input 0 is the audio; output 0
 *  receives the filtered audio. Resonance 0..1 gives q = 0.5 .. 20; with norm on
 *  the gain at the pole frequency is held at unity instead of at the passband.
 *  The sections add no offset against denormal numbers: the audio thread
 *  runs with denormals flushed to zero, and an offset inside the recursion
 *  came out amplified by the inverse of the gain, as a square at the block
 *  rate.
 */
class Dcf {
public:
    enum Selector { kType = 0, kCutoff = 1, kResonance = 2, kNorm = 3 };
    enum Type : std::int32_t { kLowPass = 0, kHighPass = 1 };
    static constexpr int kTableSize = 8192;

    Dcf();

    void set(int selector, float value);
    void setSampleRate(float rate);
    void reset();
    /// The smoother takes the value it settles on for the current cutoff, as
    /// if the filter had run long enough; the same value whatever it held.
    void settleSmoother();
    void process(const float* const* inputs, float* const* outputs, int n);

    float currentSmoothedCutoff() const { return smoothedCutoff; }

private:
    static constexpr int kChunk = 64;

    struct Coefficients {
        float gain, a1, a2;
    };
    // The two sections' history: section 1 takes x and gives y, section 2
    // takes u (section 1's output) and gives z; the digit counts samples back.
    struct Sections {
        float x1, x2, u1, u2, y0, y1, y2, z0, z1, z2;
    };

    void buildCutoffTable();
    // The recursion over n samples, sample i with the coefficients at(i),
    // calling along(i) after each.
    template <bool HighPass, typename CoefficientsAt, typename Alongside>
    static void runSections(Sections& s, const float* in, float* out, int n, CoefficientsAt at, Alongside&& along);

    float cutoffTable[kTableSize] = {};
    float a1 = 0.0f;
    float a2 = 0.0f;
    float gain = 0.0f;
    float sampleRate = 44100.0f;
    float inverseSampleRate = 1.0f / 44100.0f;
    Sections history = {};
    float cutoff = 0.0f;
    float inverseQ = 1.0f;
    float norm = 0.0f;
    std::int32_t type = kLowPass;
    std::int32_t cachedIndex = 0;
    std::uint8_t dirty = 1;
    float smoothedCutoff = 0.0f;
    float smoothPole = 0.998576283f;
    float smoothGain = 0.0014237165f;

    // The coefficients of every step met since the settings last changed;
    // an entry counts when its generation is the current one.
    struct CachedCoefficients {
        float gain, a1, a2;
        std::uint32_t generation;
    };
    CachedCoefficients coefficientCache[kTableSize] = {};
    std::uint32_t cacheGeneration = 1;
};
