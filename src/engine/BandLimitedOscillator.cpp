// The kernel passes hand 32-byte vectors to helpers and to the polynomials,
// which warns that passing them by value differs without AVX; all of them are
// inlined, so no call ever passes one.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engine/BandLimitedOscillator.h"

#include "engine/TaylorSeries.h"
#include "engine/VectorLanes.h"
#include "engine/VectorMath.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kSawOffset = 0.15707963267948966f;
constexpr float kMinPulseAngle = 0.15707964f; // 10 % width
constexpr float kMaxPulseAngle = 1.4137167f;  // 90 % width
constexpr float kLeak = 0.99977326f;          // 1 - 1/4410
constexpr float kOutputGain = 0.7482156f;
constexpr float kHarmonicLimit = 0.48f;
constexpr double kTableBase = 8.175;
constexpr double kLimitFadeSeconds = 0.01;

// Lanes of one pass: eight floats for the coefficients, four doubles for the
// kernels. GCC's vector extensions compile to SSE2 pairs on any x86-64; the
// kernels also have an AVX2 form, chosen at load time where the CPU has it.
using vectors::Doubles4;
using vectors::Floats4;
using vectors::Floats8;
using vectors::Ints8;
using vectors::Wide;
constexpr int kLanes = 4;
constexpr int kWide = 8;

using lanes::load;
using lanes::store;
using vectors::floorPositive;
using vectors::roundToEven;
using vectors::truncatePositive;

// The integer part of the kernel's quotient w / 2pi, as the division gives it,
// by a multiplication with the reciprocal. Below 2^20 the product and the
// quotient differ by less than 4e-10 (three roundings of at most half a unit
// in the last place, 2^-33 each), so wherever the product's fraction keeps
// 2^-16 away from a whole number both have the same integer part; the rare
// lanes nearer than that (about one in 30000), or larger, take the division.
constexpr double kTwoPiD = 2.0 * std::numbers::pi;
constexpr double kInverseTwoPi = 1.0 / kTwoPiD;
constexpr double kNearWhole = 1.0 / 65536.0;
constexpr double kLargestQuotient = 1048576.0;

// Lanes where the product cannot stand in for the quotient (NaN lanes agree
// either way and need no division). By reference: the AVX2 kernel calls it
// too, and clang refuses a 32-byte vector passed by value from an AVX
// function to one without AVX, inlined or not.
[[gnu::always_inline]] inline bool productUnsure(const Doubles4& product, const Doubles4& fraction)
{
    using Mask = int64_t __attribute__((vector_size(32)));
    const Mask unsure = (fraction < kNearWhole) | (fraction > 1.0 - kNearWhole) | (product >= kLargestQuotient);
    return (unsure[0] | unsure[1] | unsure[2] | unsure[3]) != 0;
}

// fmod for the kernel's positive operands, truncating like the library's:
// the quotient's integer part times the divisor, corrected by one divisor at
// most; several times faster than the library's bit-by-bit reduction.
[[gnu::always_inline]] inline Doubles4 positiveFmod(Doubles4 x)
{
    const Doubles4 product = x * kInverseTwoPi;
    Doubles4 whole = truncatePositive(product);
    if (__builtin_expect(productUnsure(product, product - whole), 0))
        whole = truncatePositive(x / kTwoPiD);
    const Doubles4 r = x - whole * kTwoPiD;
    return r < 0.0 ? r + kTwoPiD : (r >= kTwoPiD ? r - kTwoPiD : r);
}

// Four kernels K(x) at once, for the orders 2M + 1 of their samples.
// Near each impulse both cosines approach zero, and in single precision the
// rounding of (x + pi)(2M + 1) and of the polynomials leaves the quotient off
// by a sizeable part of the impulse: audible as clicks and a wandering level.
// The same formula in double keeps the train clean.
[[gnu::always_inline]] inline Floats4 kernels(Floats4 x, Floats4 kernelOrder)
{
    const Doubles4 angle = __builtin_convertvector(x, Doubles4);
    const Doubles4 order = __builtin_convertvector(kernelOrder, Doubles4);
    const Doubles4 r = positiveFmod((angle + std::numbers::pi) * order) - std::numbers::pi;
    const Doubles4 k = taylor::cos16<Doubles4, double>(r) / taylor::cos16<Doubles4, double>(angle);
    // |K| never exceeds 2M + 1. Only at the impulse itself, where both cosines
    // vanish, can the quotient pass that (or become inf or NaN); there the
    // true value is the impulse height -(2M + 1), a float, so exact in either
    // precision.
    const Doubles4 bounded = ((k <= order) & (k >= -order)) ? k : -order;
    return __builtin_convertvector(bounded, Floats4);
}

// The same as `kernels`, N vectors in step, so that their chains (two
// divisions and two 17-step polynomials each) overlap; with AVX2 instructions
// where the generic lowering is long-winded: one conversion per vector,
// truncation by vroundpd (which equals the int64 truncation for every quotient
// below 2^63), |K| by masking the sign. Not forced inline: a function for AVX2
// inlines only into another one, which the flattened entry point below is.
template <int N>
__attribute__((target("avx2"))) inline void kernelsAvx2(const Floats4* x, const Floats4* kernelOrder, Floats4* k)
{
    Wide<N> angle;
    Wide<N> order;
    for (int j = 0; j < N; ++j) {
        angle.v[j] = Doubles4(_mm256_cvtps_pd(x[j]));
        order.v[j] = Doubles4(_mm256_cvtps_pd(kernelOrder[j]));
    }
    const Wide<N> w = (angle + std::numbers::pi) * order;
    const Wide<N> product = w * kInverseTwoPi;
    Wide<N> q;
    bool unsure = false;
    for (int j = 0; j < N; ++j) {
        q.v[j] = Doubles4(_mm256_round_pd(__m256d(product.v[j]), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
        unsure |= productUnsure(product.v[j], product.v[j] - q.v[j]);
    }
    if (__builtin_expect(unsure, 0)) {
        for (int j = 0; j < N; ++j)
            q.v[j] = Doubles4(_mm256_round_pd(__m256d(w.v[j] / kTwoPiD), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC));
    }
    // The remainder vector by vector, not through the Wide operators: q is set
    // on two paths, so it lives on the stack, and handing it whole to an
    // operator copied it there in 16-byte halves that the 32-byte loads after
    // could not forward from, a stall on every pulse step.
    Wide<N> r;
    for (int j = 0; j < N; ++j) {
        const __m256d m = __m256d(w.v[j] - q.v[j] * kTwoPiD);
        const __m256d wrapped = _mm256_blendv_pd(
            _mm256_blendv_pd(m, m - kTwoPiD, _mm256_cmp_pd(m, _mm256_set1_pd(kTwoPiD), _CMP_GE_OQ)), m + kTwoPiD,
            _mm256_cmp_pd(m, _mm256_setzero_pd(), _CMP_LT_OQ));
        r.v[j] = Doubles4(wrapped - std::numbers::pi);
    }
    const Wide<N> quotient = taylor::cos16<Wide<N>, double>(r) / taylor::cos16<Wide<N>, double>(angle);
    for (int j = 0; j < N; ++j) {
        const __m256d value = __m256d(quotient.v[j]);
        const __m256d bound = __m256d(order.v[j]);
        const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), value);
        k[j] = _mm256_cvtpd_ps(_mm256_blendv_pd(-bound, value, _mm256_cmp_pd(magnitude, bound, _CMP_LE_OQ)));
    }
}

// Samples per pipeline step: two groups, whose kernels run in step.
constexpr int kStep = 2 * kLanes;

// Per-sample values of the pipeline below, two chunks deep: the chunk the
// phase stage prepares never overwrites samples the later stages still read.
struct Ring {
    static constexpr int kSize = 2 * BandLimitedOscillator::kChunk;
    alignas(32) float increment[kSize];
    alignas(32) float order[kSize];
    alignas(32) float scale[kSize];
    alignas(32) int32_t above[kSize];
    alignas(32) float half[kSize];
    alignas(32) float width[kSize];
    alignas(32) float y[kSize];
};
static_assert(BandLimitedOscillator::kChunk % kStep == 0);

// One step's impulse-train values y from its half phases (and pulse angles).
template <bool Pulse, bool Avx2>
inline void kernelStep(Ring& r, int at)
{
    constexpr int kGroups = kStep / kLanes;
    Floats4 h[kGroups], order[kGroups], scale[kGroups], p[kGroups];
    for (int g = 0; g < kGroups; ++g) {
        h[g] = load<Floats4>(r.half + at + g * kLanes);
        order[g] = load<Floats4>(r.order + at + g * kLanes);
        scale[g] = load<Floats4>(r.scale + at + g * kLanes);
        if constexpr (Pulse)
            p[g] = load<Floats4>(r.width + at + g * kLanes);
    }
    constexpr int kTrains = Pulse ? 2 * kGroups : kGroups;
    Floats4 x[kTrains], orders[kTrains], k[kTrains];
    for (int g = 0; g < kGroups; ++g) {
        if constexpr (Pulse) {
            x[2 * g] = h[g] + p[g];
            x[2 * g + 1] = h[g] - p[g];
            orders[2 * g] = orders[2 * g + 1] = order[g];
        } else {
            x[g] = h[g] + kSawOffset;
            orders[g] = order[g];
        }
    }
    if constexpr (Avx2) {
        kernelsAvx2<kTrains>(x, orders, k);
    } else {
        for (int t = 0; t < kTrains; ++t)
            k[t] = kernels(x[t], orders[t]);
    }
    for (int g = 0; g < kGroups; ++g) {
        if constexpr (Pulse)
            store(r.y + at + g * kLanes, (k[2 * g] - k[2 * g + 1]) * scale[g]);
        else
            store(r.y + at + g * kLanes, (k[g] + 1.0f) * scale[g]);
    }
}

// Chosen once, when the library loads, so the audio thread never asks.
bool selectAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

const bool kCpuHasAvx2 = selectAvx2();
bool useAvx2 = kCpuHasAvx2;

} // namespace

void BandLimitedOscillator::allowAvx2(bool allowed)
{
    useAvx2 = allowed && kCpuHasAvx2;
}

// Hz per whole cent does not depend on the sample rate, so every oscillator
// of the process reads one table, built the first time one is constructed.
const float* BandLimitedOscillator::sharedPitchTable()
{
    static const std::array<float, kPitchTableSize> table = [] {
        std::array<float, kPitchTableSize> hz{};
        for (int i = 0; i < kPitchTableSize; ++i)
            hz[std::size_t(i)] = float(kTableBase * std::pow(2.0, double(i) / 1200.0));
        return hz;
    }();
    return table.data();
}

BandLimitedOscillator::BandLimitedOscillator() { setSampleRate(sampleRate); }

void BandLimitedOscillator::setSampleRate(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    sampleRate = rate;
    limitFadeStep = float(1.0 / (kLimitFadeSeconds * double(rate)));
    cachedIndex = -1;
}

void BandLimitedOscillator::set(int selector, float value)
{
    switch (selector) {
    case kWaveform:
        if (value == float(kSaw) || value == float(kPulse) || value == float(kSilent))
            waveform = int32_t(value);
        break;
    case kTranspose:
        transpose = value * 100.0f;
        break;
    case kFineTune:
        fineTune = value;
        break;
    case kPulseWidth:
        pulseWidth = value;
        break;
    default:
        break;
    }
}

// The table's whole cent times the exact ratio of the fraction; the table's
// value itself when there is none.
float BandLimitedOscillator::frequencyOf(int32_t index, float fraction)
{
    const float f = pitchTable[index];
    if (fraction == 0.0f)
        return f;
    if (fraction != ratioFraction) {
        ratioFraction = fraction;
        fractionRatio = std::exp2(double(fraction) / 1200.0);
    }
    return float(double(f) * fractionRatio);
}

void BandLimitedOscillator::updateCoefficients(int32_t index, float fraction)
{
    cachedIndex = index;
    cachedFraction = fraction;
    float f = frequencyOf(index, fraction);
    float h = std::floor(kHarmonicLimit * sampleRate / f);
    aboveLimit = h < 1.0f;
    if (aboveLimit) {
        // Hold the wave at the limit: one harmonic, and a phase step below pi
        // so the single wrap per sample keeps the phase in range.
        f = kHarmonicLimit * sampleRate;
        h = 1.0f;
    }
    period = sampleRate / f;
    phaseIncrement = kTwoPi / period;
    harmonicCount = 2.0f * std::floor((h - 1.0f) / 2.0f) + 1.0f;
    kernelOrder = 2.0f * harmonicCount + 1.0f;
    kernelScale = 0.5f / harmonicCount;
}

static_assert(BandLimitedOscillator::kChunk % kWide == 0);

// Coefficients of every sample of the chunk. They depend on the rounded cent
// (and a retuned note's fraction) alone, so computing them for each sample
// equals recomputing them on every change; a chunk that stays on the cached
// ones skips the work. Without a fraction (Tuned false) this is the plain
// one-cent table, every operation as it always was.
template <bool Tuned>
[[gnu::always_inline]] inline void BandLimitedOscillator::prepareChunk(const float* pitch, const float* fractionIn, int n,
                                                                          float* increment, float* order, float* scale,
                                                                          int32_t* above)
{
    const int padded = (n + kWide - 1) / kWide * kWide;
    alignas(32) float cents[kChunk];
    alignas(32) float fraction[Tuned ? kChunk : 1];
    for (int i = 0; i < n; ++i)
        cents[i] = pitch[i] + transpose + fineTune;
    // The whole cent is rounded from the pitch less its fraction, so a
    // retuned note (and its vibrato, bend and glide) moves on a grid of whole
    // cents shifted by the fraction.
    bool fractionChanged = false;
    if constexpr (Tuned) {
        for (int i = 0; i < n; ++i) {
            fraction[i] = fractionIn[i];
            cents[i] = cents[i] - fraction[i];
            fractionChanged |= fraction[i] != cachedFraction;
        }
        for (int i = n; i < padded; ++i)
            fraction[i] = fraction[n - 1];
    } else {
        (void)fractionIn;
    }
    for (int i = n; i < padded; ++i)
        cents[i] = cents[n - 1];

    alignas(32) int32_t index[kChunk];
    for (int i = 0; i < padded; i += kWide) {
        const Floats8 c = load<Floats8>(cents + i);
        // The comparison also sends NaN to the bottom of the table.
        constexpr float kTop = float(kPitchTableSize - 1);
        const Floats8 clamped = c >= 0.0f ? (kTop < c ? kTop : c) : 0.0f;
        store(index + i, __builtin_convertvector(roundToEven(clamped), Ints8));
    }
    // The padding repeats the last index, so it changes nothing here.
    Ints8 differs = {};
    for (int i = 0; i < padded; i += kWide)
        differs |= load<Ints8>(index + i) != cachedIndex;
    bool changed = fractionChanged;
    for (int l = 0; l < kWide; ++l)
        changed |= differs[l] != 0;

    if (!changed) {
        const Floats8 zero = {};
        for (int i = 0; i < padded; i += kWide) {
            store(increment + i, zero + phaseIncrement);
            store(order + i, zero + kernelOrder);
            store(scale + i, zero + kernelScale);
            store(above + i, Ints8{} + aboveLimit);
        }
        return;
    }
    const float rate = sampleRate;
    const float limit = kHarmonicLimit * rate;
    for (int i = 0; i < padded; i += kWide) {
        Floats8 f;
        for (int l = 0; l < kWide; ++l) {
            if constexpr (Tuned)
                f[l] = frequencyOf(index[i + l], fraction[i + l]);
            else
                f[l] = pitchTable[index[i + l]];
        }
        Floats8 h = floorPositive(limit / f);
        const Ints8 beyond = h < 1.0f;
        f = beyond ? limit : f;
        h = beyond ? 1.0f : h;
        const Floats8 period = rate / f;
        const Floats8 harmonics = 2.0f * floorPositive((h - 1.0f) / 2.0f) + 1.0f;
        store(increment + i, kTwoPi / period);
        store(order + i, 2.0f * harmonics + 1.0f);
        store(scale + i, 0.5f / harmonics);
        store(above + i, beyond & 1);
    }
    // The fields describe the last sample's index, as if updated sample by sample.
    if constexpr (Tuned)
        updateCoefficients(index[n - 1], fraction[n - 1]);
    else
        updateCoefficients(index[n - 1], 0.0f);
}

// The block as a software pipeline over steps of kStep samples: each step
// advances the phase of its samples, evaluates the kernels of the step before
// and runs the integrator over the samples kLag steps behind. The three are
// independent, so the core overlaps the two serial chains with the kernels'
// long latency instead of waiting out each pass in turn; every sample still
// sees the same operations in the same order.
template <bool Pulse, bool Avx2, bool Tuned>
[[gnu::always_inline]] inline void BandLimitedOscillator::render(const float* pitch, const float* pulseOffset,
                                                                 const float* fraction, float* out, int n)
{
    constexpr int kLag = 3;
    static_assert(kLag * kStep <= kChunk, "the ring holds one chunk behind the phase stage");
    Ring r;
    const int steps = (n + kStep - 1) / kStep;

    // The serial parts run on locals: the output could alias the members.
    float theta = phase;
    float integrator = Pulse ? pulseIntegrator : sawIntegrator;
    float gain = limitGain;
    const float fadeStep = limitFadeStep;
    const float pulse = pulseWidth;

    // Stage 1: a new chunk's coefficients and pulse angles where one starts,
    // then the phase of step g, `count` samples of it.
    const auto advance = [&](int g, int count) __attribute__((always_inline)) {
        const int first = g * kStep;
        const int at = first & (Ring::kSize - 1);
        if ((first & (kChunk - 1)) == 0) {
            const int length = std::min(kChunk, n - first);
            prepareChunk<Tuned>(pitch + first, Tuned ? fraction + first : nullptr, length, r.increment + at,
                                r.order + at, r.scale + at, r.above + at);
            if constexpr (Pulse) {
                for (int i = 0; i < length; ++i)
                    r.width[at + i] =
                        std::clamp((pulse + pulseOffset[first + i]) * kHalfPi, kMinPulseAngle, kMaxPulseAngle);
                for (int i = length; i < (length + kStep - 1) / kStep * kStep; ++i)
                    r.width[at + i] = kMinPulseAngle;
            }
        }
        // Gathered in a register and stored whole: four scalar stores read
        // back at once by the kernels would stall the load.
        Floats8 half = {};
        for (int i = 0; i < count; ++i) {
            half[i] = theta / 2.0f;
            theta = theta + r.increment[at + i];
            if (theta > kPi)
                theta = theta - kTwoPi;
        }
        store(r.half + at, half);
    };
    // Stage 3: the integrator and the limit fade over `count` samples of step
    // g. The fade runs on every sample, as in the plain form: at full level
    // outside the limit the gain stays 1.
    const auto integrate = [&](int g, int count) {
        const int first = g * kStep;
        const int at = first & (Ring::kSize - 1);
        for (int i = 0; i < count; ++i) {
            integrator = integrator * kLeak + r.y[at + i];
            const float value = integrator * kOutputGain;
            if (r.above[at + i])
                gain = std::max(0.0f, gain - fadeStep);
            else if (gain < 1.0f)
                gain = std::min(1.0f, gain + fadeStep);
            out[first + i] = value * gain;
        }
    };
    const auto kernel = [&](int g) { kernelStep<Pulse, Avx2>(r, (g * kStep) & (Ring::kSize - 1)); };
    // Any step, including the partly filled ones at either end. A whole step
    // integrates with the fixed count, so that loop unrolls as in the core
    // below: small blocks run mostly through here.
    const auto anyStep = [&](int step) {
        const auto isWhole = [&](int g) { return n - g * kStep >= kStep; };
        if (step < steps)
            advance(step, std::min(kStep, n - step * kStep));
        if (step >= 1 && step <= steps)
            kernel(step - 1);
        if (step >= kLag) {
            const int g = step - kLag;
            if (isWhole(g))
                integrate(g, kStep);
            else
                integrate(g, n - g * kStep);
        }
    };

    if (steps <= kLag) {
        // Too short for the stages to overlap: one after the other, each over
        // its samples in order, which is all the pipeline guarantees too.
        for (int g = 0; g < steps; ++g) {
            if (n - g * kStep >= kStep)
                advance(g, kStep);
            else
                advance(g, n - g * kStep);
        }
        for (int g = 0; g < steps; ++g)
            kernel(g);
        for (int g = 0; g < steps; ++g) {
            if (n - g * kStep >= kStep)
                integrate(g, kStep);
            else
                integrate(g, n - g * kStep);
        }
    } else {
        const int whole = n / kStep;
        int step = 0;
        for (; step < kLag; ++step)
            anyStep(step);
        // Every stage on whole steps.
        for (; step < whole; ++step) {
            advance(step, kStep);
            kernel(step - 1);
            integrate(step - kLag, kStep);
        }
        for (; step < steps + kLag; ++step)
            anyStep(step);
    }

    phase = theta;
    limitGain = gain;
    if constexpr (Pulse)
        pulseIntegrator = integrator;
    else
        sawIntegrator = integrator;
}

template <bool Avx2>
[[gnu::always_inline]] inline void BandLimitedOscillator::processWith(const float* const* inputs, float* const* outputs,
                                                                      int n, const float* fraction)
{
    float* out = outputs[0];
    const int32_t shape = waveform;
    if (shape == kSilent) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    if (phase > kPi)
        phase = phase - kTwoPi;
    // Back on whole cents after a retuned note: the cached coefficients
    // belong to its fraction, so the next chunk recomputes them.
    if (fraction == nullptr && cachedFraction != 0.0f) {
        cachedIndex = -1;
        cachedFraction = 0.0f;
    }
    if (fraction != nullptr) {
        if (shape == kSaw)
            render<false, Avx2, true>(inputs[0], inputs[1], fraction, out, n);
        else
            render<true, Avx2, true>(inputs[0], inputs[1], fraction, out, n);
    } else if (shape == kSaw) {
        render<false, Avx2, false>(inputs[0], inputs[1], nullptr, out, n);
    } else {
        render<true, Avx2, false>(inputs[0], inputs[1], nullptr, out, n);
    }
}

// Flattened, so the kernels for AVX2 (and the vector passes around them, eight
// lanes wide) inline into the pipeline compiled for AVX2.
__attribute__((target("avx2"), flatten)) void BandLimitedOscillator::processAvx2(const float* const* inputs,
                                                                                  float* const* outputs, int n,
                                                                                  const float* fraction)
{
    processWith<true>(inputs, outputs, n, fraction);
}

__attribute__((flatten)) void BandLimitedOscillator::processGeneric(const float* const* inputs, float* const* outputs,
                                                                    int n, const float* fraction)
{
    processWith<false>(inputs, outputs, n, fraction);
}

void BandLimitedOscillator::process(const float* const* inputs, float* const* outputs, int n)
{
    process(inputs, outputs, n, nullptr);
}

void BandLimitedOscillator::process(const float* const* inputs, float* const* outputs, int n, const float* fraction)
{
    if (useAvx2)
        processAvx2(inputs, outputs, n, fraction);
    else
        processGeneric(inputs, outputs, n, fraction);
}
