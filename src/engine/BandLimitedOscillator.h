#pragma once

#include <cstdint>

/// Band-limited sawtooth and pulse oscillator.
///
/// A closed-form impulse train (a Dirichlet kernel carrying harmonics 1..M,
/// none above 0.48 of the sample rate) is fed through a leaky integrator; the
/// pulse is the difference of two such trains a pulse width apart. Pitch comes
/// in per sample, in cents, and is looked up in a one-cent table; period and
/// harmonic count are recomputed only when the rounded cent index changes.
/// A retuned note's pitch lies off the whole cents: its fraction of a cent
/// comes in beside the pitch, and the oscillator plays the table's whole cent
/// times the fraction's exact ratio. A fraction of zero leaves the table's
/// frequency exactly as it is.
///
/// Blocks run as a pipeline over groups of four samples: the serial phase
/// advance, the group's kernels (in double precision, four side by side) and
/// the serial leaky integrator a few groups behind, overlapping one another;
/// the per-sample coefficients are computed a chunk of kChunk samples at a time.
///
/// inputs: {pitch in cents, pulse-width offset}; outputs: {audio}
/// (overwritten); optionally the note's fraction of a cent per sample.
class BandLimitedOscillator {
public:
    enum Selector { kWaveform = 0, kTranspose = 1, kFineTune = 2, kPulseWidth = 3 };
    enum Waveform : int32_t { kSaw = 0, kPulse = 1, kSilent = 2 };
    static constexpr int kPitchTableSize = 16384;
    static constexpr int kChunk = 64;

    BandLimitedOscillator();

    void setSampleRate(float rate);
    /// Waveform: exactly one of the Waveform values, anything else is ignored;
    /// transpose in semitones; fine tune in cents; pulse width 0..1.
    void set(int selector, float value);
    void process(const float* const* inputs, float* const* outputs, int n);
    // A null fraction, or one of zero throughout, plays the whole cents.
    void process(const float* const* inputs, float* const* outputs, int n, const float* fraction);

    /// The AVX2 kernels are used where the processor has them. Tests turn
    /// them off to run the path every other x86-64 processor takes; not for
    /// use while audio runs.
    static void allowAvx2(bool allowed);

    float currentHarmonicCount() const { return harmonicCount; }
    float currentPeriod() const { return period; }
    float currentPhase() const { return phase; }
    float tableFrequency(int index) const { return pitchTable[index]; }

private:
    static const float* sharedPitchTable();
    void processAvx2(const float* const* inputs, float* const* outputs, int n, const float* fraction);
    void processGeneric(const float* const* inputs, float* const* outputs, int n, const float* fraction);
    template <bool Avx2>
    void processWith(const float* const* inputs, float* const* outputs, int n, const float* fraction);
    template <bool Pulse, bool Avx2, bool Tuned>
    void render(const float* pitch, const float* pulseOffset, const float* fraction, float* out, int n);
    template <bool Tuned>
    void prepareChunk(const float* pitch, const float* fraction, int n, float* increment, float* order, float* scale,
                      int32_t* above);
    void updateCoefficients(int32_t index, float fraction);
    float frequencyOf(int32_t index, float fraction);

    float sampleRate = 44100.0f;
    float pulseWidth = 0.5f;
    float transpose = 0.0f;
    float fineTune = 0.0f;
    const float* pitchTable = sharedPitchTable();
    float phase = 0.0f;
    float period = 0.0f;
    float phaseIncrement = 0.0f;
    float harmonicCount = 0.0f;
    float kernelOrder = 0.0f;
    float kernelScale = 0.0f;
    // Each waveform keeps its own integrator, untouched while the other plays.
    float sawIntegrator = 0.0f;
    float pulseIntegrator = 0.0f;
    int32_t waveform = kPulse;
    int32_t cachedIndex = -1;
    float cachedFraction = 0.0f;
    // The ratio of the fraction last asked for: a note keeps its fraction.
    float ratioFraction = 0.0f;
    double fractionRatio = 1.0;

    // Above 0.48 of the sample rate no harmonic fits. The oscillator then holds
    // a single harmonic at that limit and fades its output out; coming back
    // below, it fades in again. The fade keeps the crossing free of clicks.
    int32_t aboveLimit = 0;
    float limitGain = 1.0f;
    float limitFadeStep = 1.0f;
};
