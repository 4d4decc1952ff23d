// The coefficient pass hands 32-byte vectors to helpers, which warns that
// passing them by value differs without AVX; all of them are inlined, so no
// call ever passes one.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engine/Dcf.h"

#include "engine/DcfCoefficients.h"
#include "engine/TaylorSeries.h"
#include "engine/VectorLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr double kLnForty = 3.6888794541139363;
// 29/3 octaves over the table's 8192 steps.
constexpr double kOctavesPerStep = 0.0011800130208333333;
// The highest pole frequency, as a fraction of the rate: the top of the table
// at 44.1 kHz (16241.7 Hz). At lower rates the table would reach past the
// Nyquist frequency, where the pole angle means nothing and the short cosine
// polynomials leave the unit circle; held here, every rate sees only angles
// the coefficients already meet at 44.1 kHz, where cos(2w) stays well inside
// -1..1 and both sections are stable for every resonance.
constexpr double kHighestPoleFraction = 0.3683;

// Ceilings on the two sections' outputs. The loudest steady state is a full
// mixer (peaks of 16.3) at full resonance: about 41 times that after one
// section and 1666.5 times (27164) after both, at the top of the table with
// norm on. A cutoff swept fast at high resonance pumps a direct-form section
// past its steady state (28880 seen from a 20 Hz saw LFO on a mixer well
// below full); held just above the steady state, no modulation can run a
// section away, and nothing a steady sound reaches is touched.
constexpr float kSectionLimit = 1024.0f;
constexpr float kOutputLimit = 27500.0f;

[[gnu::always_inline]] inline float limited(float x, float limit) { return std::min(std::max(x, -limit), limit); }

} // namespace

// The table is built for the default rate so the filter is usable before the
// host announces its rate.
Dcf::Dcf() { buildCutoffTable(); }

// The remembered coefficients depend on the type, the resonance and the norm
// alone: only a change to one of them makes them stale. The cutoff reaches
// them through the step, which each sample looks up anew, and hosts send
// settings again unchanged.
void Dcf::set(int selector, float value)
{
    const std::int32_t oldType = type;
    const float oldInverseQ = inverseQ, oldNorm = norm;
    switch (selector) {
    case kType: type = value > 0.5f ? kHighPass : kLowPass; break;
    case kCutoff: cutoff = value; break;
    case kResonance: inverseQ = 1.0f / static_cast<float>(0.5 * std::exp(kLnForty * value)); break;
    case kNorm: norm = value > 0.5f ? 1.0f : 0.0f; break;
    default: break;
    }
    if (type != oldType || std::memcmp(&inverseQ, &oldInverseQ, sizeof inverseQ) != 0 || norm != oldNorm)
        dirty = 1;
}

void Dcf::setSampleRate(float rate)
{
    sampleRate = rate;
    inverseSampleRate = 1.0f / rate;
    buildCutoffTable();
    dirty = 1;
}

void Dcf::reset()
{
    smoothedCutoff = cutoff;
    history = {};
}

void Dcf::settleSmoother()
{
    // From the cutoff itself, the recursion reaches its resting value within
    // a few steps; the bound only guards against a value that never rests.
    const float drive = cutoff * smoothGain;
    float smoothed = cutoff;
    for (int step = 0; step < 64; ++step) {
        const float next = smoothed * smoothPole + drive;
        if (next == smoothed)
            break;
        smoothed = next;
    }
    smoothedCutoff = smoothed;
}

void Dcf::buildCutoffTable()
{
    const double highest = kHighestPoleFraction * sampleRate;
    for (int i = 0; i < kTableSize; ++i) {
        const double frequency = 20.0 * std::pow(2.0, i * kOctavesPerStep);
        cutoffTable[i] = static_cast<float>(std::min(frequency, highest) * inverseSampleRate);
    }
}

template <bool HighPass, typename CoefficientsAt, typename Alongside>
[[gnu::always_inline]] inline void Dcf::runSections(Sections& s, const float* in, float* out, int n, CoefficientsAt at,
                                                    Alongside&& along)
{
    float sx1 = s.x1, sx2 = s.x2, su1 = s.u1, su2 = s.u2;
    float sy1 = s.y1, sy2 = s.y2, sz1 = s.z1, sz2 = s.z2;
    float sy0 = s.y0, sz0 = s.z0;
    for (int i = 0; i < n; ++i) {
        const Coefficients c = at(i);
        const float x = in[i];
        if constexpr (!HighPass) {
            sy0 = limited(c.gain * x + c.a1 * sy1 + c.a2 * sy2, kSectionLimit);
            sz0 = limited(c.gain * sy0 + c.a1 * sz1 + c.a2 * sz2, kOutputLimit);
        } else {
            sy0 = limited(c.gain * (x - 2.0f * sx1 + sx2) + c.a1 * sy1 + c.a2 * sy2, kSectionLimit);
            sz0 = limited(c.gain * (sy0 - 2.0f * su1 + su2) + c.a1 * sz1 + c.a2 * sz2, kOutputLimit);
        }
        sx2 = sx1;
        sx1 = x;
        su2 = su1;
        su1 = sy0;
        sy2 = sy1;
        sy1 = sy0;
        sz2 = sz1;
        sz1 = sz0;
        out[i] = sz0;
        along(i);
    }
    s = Sections{sx1, sx2, su1, su2, sy0, sy1, sy2, sz0, sz1, sz2};
}

namespace {

// Four lanes: the width every x86-64 processor has, so the selects and
// conversions below compile to single instructions, not to lane-by-lane code.
constexpr int kLanes = 4;
using Floats = float __attribute__((vector_size(16)));
using Ints = std::int32_t __attribute__((vector_size(16)));
using Doubles = double __attribute__((vector_size(16)));

using lanes::load;
using lanes::store;

// The table step of a position: the nearest integer, ties to even, as lrint
// gives under the default rounding mode, held to the table. Clamping first
// gives the same step for every position, NaN included (to step 0), and
// leaves a range where adding 1.5 * 2^23 rounds to an integer in the low bits.
[[gnu::always_inline]] inline Ints stepLanes(Floats x)
{
    constexpr float kShift = 12582912.0f;
    constexpr std::int32_t kShiftBits = 0x4B400000;
    x = x > 0.0f ? x : 0.0f;
    x = x < float(Dcf::kTableSize - 1) ? x : float(Dcf::kTableSize - 1);
    const Floats shifted = x + kShift;
    Ints bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return bits - kShiftBits;
}

// The cutoff smoother for the chunk after this one, a sample per sample of
// the recursion: its chain runs beside the sections' instead of before them.
struct SmootherAhead {
    float value, pole, drive;
    float* out;
    int count;
    [[gnu::always_inline]] void operator()(int i)
    {
        if (i < count) {
            value = value * pole + drive;
            out[i] = value;
        }
    }
};

struct CoefficientLanes {
    Floats a1, a2, gain;
};

// computeDcfCoefficients for four angles at once, operation for operation:
// the same roundings, so the same bits in every lane.
[[gnu::always_inline]] inline CoefficientLanes coefficientLanes(Floats w, float inverseQ, bool highPass, bool normalised)
{
    const Floats v = w * inverseQ;
    using Pair = float __attribute__((vector_size(8)));
    const Pair low = __builtin_shufflevector(v, v, 0, 1);
    const Pair high = __builtin_shufflevector(v, v, 2, 3);
    const Pair eLow = __builtin_convertvector(taylor::expNeg14<Doubles, double>(__builtin_convertvector(low, Doubles)), Pair);
    const Pair eHigh = __builtin_convertvector(taylor::expNeg14<Doubles, double>(__builtin_convertvector(high, Doubles)), Pair);
    const Floats e = __builtin_shufflevector(eLow, eHigh, 0, 1, 2, 3);
    const Floats cos2w = taylor::cos6<Floats, float>(2.0f * w);
    CoefficientLanes c;
    c.a1 = 2.0f * e * cos2w;
    c.a2 = -(e * e);
    // nextafter toward zero of a positive float is the float one bit below.
    const Floats realPoleLimit = 1.0f - c.a2;
    Ints limitBits;
    std::memcpy(&limitBits, &realPoleLimit, sizeof limitBits);
    limitBits -= 1;
    Floats below;
    std::memcpy(&below, &limitBits, sizeof below);
    c.a1 = c.a1 >= realPoleLimit ? below : c.a1;

    // Only the normalised gains need the magnitude at the pole frequency.
    Floats poleMagnitude = {};
    if (normalised) {
        Floats root = 1.0f + e * e - 2.0f * e * taylor::cos6<Floats, float>(4.0f * w);
        for (int l = 0; l < kLanes; ++l)
            root[l] = std::sqrt(root[l]);
        poleMagnitude = (1.0f - e) * root;
    }
    if (!highPass) {
        c.gain = normalised ? poleMagnitude : 1.0f - c.a1 - c.a2;
    } else if (!normalised) {
        c.gain = (1.0f + c.a1 - c.a2) / 4.0f;
    } else {
        const Floats series = -2.0f * w * w * (1.0f - w * w * (1.0f / 3.0f));
        Floats denominator = cos2w - 1.0f;
        denominator = denominator > -kSmallestPolynomialDenominator ? series : denominator;
        c.gain = 0.5f * poleMagnitude / denominator;
    }
    return c;
}

} // namespace

// The block in chunks, each in three passes: the smoothed cutoff and the step
// of every sample; the coefficients of every sample, eight at a time, for the
// groups whose step moved; then the two sections' recursion. The recursion is
// one serial chain, and with the coefficient arithmetic taken out of it the
// chain no longer waits for a recomputation on every moved step. Every sample
// still sees the coefficients of its own step, computed by the same operations.
void Dcf::process(const float* const* inputs, float* const* outputs, int n)
{
    const float* in = inputs[0];
    const float* offset = inputs[1];
    float* out = outputs[0];
    const bool highPass = type == kHighPass;
    const bool normalised = norm == 1.0f;
    const float resonance = inverseQ;
    const float pole = smoothPole;
    const float drive = cutoff * smoothGain;

    // The recursions run on locals: the output buffer could alias the members,
    // which would otherwise force every history value through memory.
    float smoothed = smoothedCutoff;
    Sections s = history;

    // This chunk's smoothed cutoff when the chunk before worked it out.
    alignas(32) float ahead[kChunk];
    bool haveAhead = false;
    for (int first = 0; first < n; first += kChunk) {
        const int count = std::min(kChunk, n - first);
        const int padded = (count + kLanes - 1) / kLanes * kLanes;

        // The smoother settles on a value that maps to itself; from there on
        // it repeats that value, and once settled (most chunks) the
        // positions read it directly.
        alignas(32) float position[kChunk];
        if (haveAhead) {
            for (int i = 0; i < count; ++i)
                position[i] = (ahead[i] + offset[first + i]) * 8191.0f;
        } else if (const float settled = smoothed * pole + drive; settled == smoothed) {
            for (int i = 0; i < count; ++i)
                position[i] = (settled + offset[first + i]) * 8191.0f;
        } else {
            alignas(32) float smooth[kChunk];
            for (int i = 0; i < count; ++i) {
                const float next = smoothed * pole + drive;
                smooth[i] = next;
                if (next == smoothed) {
                    std::fill(smooth + i + 1, smooth + count, next);
                    break;
                }
                smoothed = next;
            }
            for (int i = 0; i < count; ++i)
                position[i] = (smooth[i] + offset[first + i]) * 8191.0f;
        }
        std::fill(position + count, position + padded, position[count - 1]);
        alignas(32) std::int32_t index[kChunk];
        Ints moved = {};
        for (int i = 0; i < padded; i += kLanes) {
            const Ints step = stepLanes(load<Floats>(position + i));
            store(index + i, step);
            moved |= step != cachedIndex;
        }
        bool anyMoved = dirty != 0;
        for (int l = 0; l < kLanes; ++l)
            anyMoved |= moved[l] != 0;

        // A smoother still moving carries on for the next chunk beside this
        // one's recursion; the last chunk of the block leaves it be.
        const int nextCount = std::min(kChunk, n - first - count);
        haveAhead = nextCount > 0 && smoothed * pole + drive != smoothed;
        const auto recurse = [&](auto at) {
            if (haveAhead) {
                SmootherAhead along{smoothed, pole, drive, ahead, nextCount};
                if (highPass)
                    runSections<true>(s, in + first, out + first, count, at, along);
                else
                    runSections<false>(s, in + first, out + first, count, at, along);
                smoothed = along.value;
            } else {
                const auto nothing = [](int) {};
                if (highPass)
                    runSections<true>(s, in + first, out + first, count, at, nothing);
                else
                    runSections<false>(s, in + first, out + first, count, at, nothing);
            }
        };

        if (!anyMoved) {
            const Coefficients held{gain, a1, a2};
            recurse([&](int) { return held; });
            continue;
        }

        // Settings changed: every remembered step is stale.
        if (dirty) {
            dirty = 0;
            if (++cacheGeneration == 0) {
                for (CachedCoefficients& entry : coefficientCache)
                    entry.generation = 0;
                cacheGeneration = 1;
            }
        }
        // Only the groups with a step not met yet compute; the recursion then
        // reads every sample's coefficients from the cache by its step.
        for (int i = 0; i < padded; i += kLanes) {
            bool known = true;
            for (int l = 0; l < kLanes; ++l)
                known &= coefficientCache[index[i + l]].generation == cacheGeneration;
            if (known)
                continue;
            Floats w;
            for (int l = 0; l < kLanes; ++l)
                w[l] = std::numbers::pi_v<float> * cutoffTable[index[i + l]];
            const CoefficientLanes c = coefficientLanes(w, resonance, highPass, normalised);
            for (int l = 0; l < kLanes; ++l)
                coefficientCache[index[i + l]] = CachedCoefficients{c.gain[l], c.a1[l], c.a2[l], cacheGeneration};
        }
        const CachedCoefficients& last = coefficientCache[index[count - 1]];
        cachedIndex = index[count - 1];
        gain = last.gain;
        a1 = last.a1;
        a2 = last.a2;
        const auto perSample = [&](int i) {
            const CachedCoefficients& entry = coefficientCache[index[i]];
            return Coefficients{entry.gain, entry.a1, entry.a2};
        };
        recurse(perSample);
    }

    smoothedCutoff = smoothed;
    history = s;
}
