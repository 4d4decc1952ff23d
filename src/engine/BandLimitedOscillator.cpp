// The kernel passes hand 32-byte vectors to helpers and to the polynomials,
// which warns that passing them by value differs without AVX; all of them are
// inlined, so no call ever passes one.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engine/BandLimitedOscillator.h"

#include "engine/TaylorSeries.h"

#include <immintrin.h>

#include <algorithm>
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

// Adding and removing 1.5 x 2^23 rounds to the nearest integer, ties to even,
// under the default rounding mode; valid for the clamped range 0..16383.
template <typename T>
[[gnu::always_inline]] inline T roundToEven(T x)
{
    constexpr float kMagic = 12582912.0f;
    return (x + kMagic) - kMagic;
}

// Lanes of one pass: eight floats for the coefficients, four doubles for the
// kernels. GCC's vector extensions compile to SSE2 pairs on any x86-64; the
// kernels also have an AVX2 form, chosen at load time where the CPU has it.
using Floats8 = float __attribute__((vector_size(32)));
using Ints8 = int32_t __attribute__((vector_size(32)));
using Floats4 = float __attribute__((vector_size(16)));
using Doubles4 = double __attribute__((vector_size(32)));
constexpr int kLanes = 4;
constexpr int kWide = 8;

template <typename V, typename T>
[[gnu::always_inline]] inline V load(const T* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V, typename T>
[[gnu::always_inline]] inline void store(T* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// floor for non-negative lanes: adding and removing 2^23 rounds to the nearest
// integer, one step back where that rounded up; from 2^23 on every float is an
// integer already.
[[gnu::always_inline]] inline Floats8 floorPositive(Floats8 v)
{
    constexpr float kShift = 8388608.0f;
    const Floats8 nearest = (v + kShift) - kShift;
    const Floats8 down = nearest > v ? nearest - 1.0f : nearest;
    return v < kShift ? down : v;
}

// The same for doubles with 2^52. For the non-negative quotients of the kernel
// it equals the int64 truncation that the scalar form used (exact up to 2^63,
// where that conversion stops being defined); NaN stays NaN.
[[gnu::always_inline]] inline Doubles4 truncatePositive(Doubles4 v)
{
    constexpr double kShift = 4503599627370496.0;
    const Doubles4 nearest = (v + kShift) - kShift;
    const Doubles4 down = nearest > v ? nearest - 1.0 : nearest;
    return v < kShift ? down : v;
}

// fmod for the kernel's positive operands, truncating like the library's:
// the quotient's integer part times the divisor, corrected by one divisor at
// most; several times faster than the library's bit-by-bit reduction.
[[gnu::always_inline]] inline Doubles4 positiveFmod(Doubles4 x, double y)
{
    const Doubles4 r = x - truncatePositive(x / y) * y;
    return r < 0.0 ? r + y : (r >= y ? r - y : r);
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
    const Doubles4 r = positiveFmod((angle + std::numbers::pi) * order, 2.0 * std::numbers::pi) - std::numbers::pi;
    const Doubles4 k = taylor::cos16<Doubles4, double>(r) / taylor::cos16<Doubles4, double>(angle);
    // |K| never exceeds 2M + 1. Only at the impulse itself, where both cosines
    // vanish, can the quotient pass that (or become inf or NaN); there the
    // true value is the impulse height -(2M + 1), a float, so exact in either
    // precision.
    const Doubles4 bounded = (k <= order) & (k >= -order) ? k : -order;
    return __builtin_convertvector(bounded, Floats4);
}

// The same with AVX2 instructions where the generic lowering is long-winded:
// one conversion per vector, truncation by vroundpd (which equals the int64
// truncation for every quotient below 2^63), |K| by masking the sign.
__attribute__((target("avx2"))) [[gnu::always_inline]] inline Floats4 kernelsAvx2(Floats4 x, Floats4 kernelOrder)
{
    constexpr double kTwoPiD = 2.0 * std::numbers::pi;
    const __m256d angle = _mm256_cvtps_pd(x);
    const __m256d order = _mm256_cvtps_pd(kernelOrder);
    const __m256d w = (angle + std::numbers::pi) * order;
    const __m256d q = _mm256_round_pd(w / kTwoPiD, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256d remainder = w - q * kTwoPiD;
    const __m256d wrapped = _mm256_blendv_pd(
        _mm256_blendv_pd(remainder, remainder - kTwoPiD, _mm256_cmp_pd(remainder, _mm256_set1_pd(kTwoPiD), _CMP_GE_OQ)),
        remainder + kTwoPiD, _mm256_cmp_pd(remainder, _mm256_setzero_pd(), _CMP_LT_OQ));
    const __m256d r = wrapped - std::numbers::pi;
    const __m256d k = taylor::cos16<__m256d, double>(r) / taylor::cos16<__m256d, double>(angle);
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), k);
    const __m256d bounded = _mm256_blendv_pd(-order, k, _mm256_cmp_pd(magnitude, order, _CMP_LE_OQ));
    return _mm256_cvtpd_ps(bounded);
}

// The kernels of a chunk, from each sample's half phase (and pulse angle) to
// its impulse-train value y; `count` is a multiple of four.
struct KernelInputs {
    const float* half;
    const float* pulseAngle;
    const float* order;
    const float* scale;
    float* y;
    int count;
};

// The loop is written out for each instruction set: GCC inlines a function
// with AVX2 instructions only into one compiled for AVX2 as well.
template <bool Pulse>
void kernelPassGeneric(const KernelInputs& in)
{
    for (int g = 0; g < in.count; g += kLanes) {
        const Floats4 h = load<Floats4>(in.half + g);
        const Floats4 order = load<Floats4>(in.order + g);
        const Floats4 scale = load<Floats4>(in.scale + g);
        if constexpr (Pulse) {
            const Floats4 p = load<Floats4>(in.pulseAngle + g);
            store(in.y + g, (kernels(h + p, order) - kernels(h - p, order)) * scale);
        } else {
            store(in.y + g, (kernels(h + kSawOffset, order) + 1.0f) * scale);
        }
    }
}

template <bool Pulse>
__attribute__((target("avx2"))) void kernelPassAvx2(const KernelInputs& in)
{
    for (int g = 0; g < in.count; g += kLanes) {
        const Floats4 h = load<Floats4>(in.half + g);
        const Floats4 order = load<Floats4>(in.order + g);
        const Floats4 scale = load<Floats4>(in.scale + g);
        if constexpr (Pulse) {
            const Floats4 p = load<Floats4>(in.pulseAngle + g);
            store(in.y + g, (kernelsAvx2(h + p, order) - kernelsAvx2(h - p, order)) * scale);
        } else {
            store(in.y + g, (kernelsAvx2(h + kSawOffset, order) + 1.0f) * scale);
        }
    }
}

using KernelPass = void (*)(const KernelInputs&);

struct KernelPasses {
    KernelPass saw;
    KernelPass pulse;
};

// Chosen once, when the library loads, so the audio thread never asks.
KernelPasses selectKernelPasses()
{
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return {kernelPassAvx2<false>, kernelPassAvx2<true>};
    return {kernelPassGeneric<false>, kernelPassGeneric<true>};
}

const KernelPasses kKernelPasses = selectKernelPasses();

} // namespace

BandLimitedOscillator::BandLimitedOscillator() { setSampleRate(sampleRate); }

void BandLimitedOscillator::setSampleRate(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    sampleRate = rate;
    for (int i = 0; i < kPitchTableSize; ++i)
        pitchTable[i] = float(kTableBase * std::pow(2.0, double(i) / 1200.0));
    limitFadeStep = float(1.0 / (kLimitFadeSeconds * double(rate)));
    cachedIndex = -1;
}

void BandLimitedOscillator::set(int selector, float value)
{
    switch (selector) {
    case 0:
        if (value == 0.0f || value == 1.0f || value == 2.0f)
            waveform = int32_t(value);
        break;
    case 1:
        transpose = value * 100.0f;
        break;
    case 2:
        fineTune = value;
        break;
    case 3:
        pulseWidth = value;
        break;
    default:
        break;
    }
}

void BandLimitedOscillator::updateCoefficients(int32_t index)
{
    cachedIndex = index;
    float f = pitchTable[index];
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

// Per-sample inputs of one chunk, padded to whole vectors.
struct BandLimitedOscillator::Chunk {
    alignas(32) float increment[kChunk];
    alignas(32) float order[kChunk];
    alignas(32) float scale[kChunk];
    alignas(32) int32_t above[kChunk];
};
static_assert(BandLimitedOscillator::kChunk % kWide == 0);

// Coefficients of every sample of the chunk. They depend on the rounded cent
// alone, so computing them for each sample equals recomputing them on every
// index change; a chunk that stays on the cached index skips the work.
[[gnu::always_inline]] inline void BandLimitedOscillator::prepareChunk(const float* pitch, int n, Chunk& chunk)
{
    const int padded = (n + kWide - 1) / kWide * kWide;
    alignas(32) float cents[kChunk];
    for (int i = 0; i < n; ++i)
        cents[i] = pitch[i] + transpose + fineTune;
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
    bool changed = false;
    for (int l = 0; l < kWide; ++l)
        changed |= differs[l] != 0;

    if (!changed) {
        const Floats8 zero = {};
        for (int i = 0; i < padded; i += kWide) {
            store(chunk.increment + i, zero + phaseIncrement);
            store(chunk.order + i, zero + kernelOrder);
            store(chunk.scale + i, zero + kernelScale);
            store(chunk.above + i, Ints8{} + aboveLimit);
        }
        return;
    }
    const float rate = sampleRate;
    const float limit = kHarmonicLimit * rate;
    for (int i = 0; i < padded; i += kWide) {
        Floats8 f;
        for (int l = 0; l < kWide; ++l)
            f[l] = pitchTable[index[i + l]];
        Floats8 h = floorPositive(limit / f);
        const Ints8 above = h < 1.0f;
        f = above ? limit : f;
        h = above ? 1.0f : h;
        const Floats8 period = rate / f;
        const Floats8 harmonics = 2.0f * floorPositive((h - 1.0f) / 2.0f) + 1.0f;
        store(chunk.increment + i, kTwoPi / period);
        store(chunk.order + i, 2.0f * harmonics + 1.0f);
        store(chunk.scale + i, 0.5f / harmonics);
        store(chunk.above + i, above & 1);
    }
    // The fields describe the last sample's index, as if updated sample by sample.
    updateCoefficients(index[n - 1]);
}

template <bool Pulse>
[[gnu::always_inline]] inline void BandLimitedOscillator::renderChunk(const float* pitch, const float* pulseOffset,
                                                                      float* out, int n)
{
    Chunk chunk;
    prepareChunk(pitch, n, chunk);
    const int groups = (n + kLanes - 1) / kLanes * kLanes;

    // The serial parts run on locals: the output could alias the members.
    // 1. The phase, sample by sample; each kernel needs only its own.
    alignas(32) float half[kChunk];
    float theta = phase;
    for (int i = 0; i < n; ++i) {
        half[i] = theta / 2.0f;
        theta = theta + chunk.increment[i];
        if (theta > kPi)
            theta = theta - kTwoPi;
    }
    for (int i = n; i < groups; ++i)
        half[i] = 0.0f;
    phase = theta;

    // 2. The kernels, four samples side by side.
    alignas(32) float y[kChunk];
    alignas(32) float width[kChunk];
    if constexpr (Pulse) {
        const float pulse = pulseWidth;
        for (int i = 0; i < n; ++i)
            width[i] = std::clamp((pulse + pulseOffset[i]) * kHalfPi, kMinPulseAngle, kMaxPulseAngle);
        for (int i = n; i < groups; ++i)
            width[i] = kMinPulseAngle;
    }
    const KernelInputs kernelInputs{half, width, chunk.order, chunk.scale, y, groups};
    (Pulse ? kKernelPasses.pulse : kKernelPasses.saw)(kernelInputs);

    // 3. The leaky integrator and the limit fade, sample by sample.
    float integrator = Pulse ? pulseIntegrator : sawIntegrator;
    float gain = limitGain;
    float value = 0.0f;
    const float fadeStep = limitFadeStep;
    bool fading = gain != 1.0f;
    for (int i = 0; i < n; ++i)
        fading |= chunk.above[i] != 0;
    if (!fading) {
        // Full level throughout: value x 1 is value.
        for (int i = 0; i < n; ++i) {
            integrator = integrator * kLeak + y[i];
            value = integrator * kOutputGain;
            out[i] = value;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            integrator = integrator * kLeak + y[i];
            value = integrator * kOutputGain;
            if (chunk.above[i])
                gain = std::max(0.0f, gain - fadeStep);
            else if (gain < 1.0f)
                gain = std::min(1.0f, gain + fadeStep);
            out[i] = value * gain;
        }
    }
    limitGain = gain;
    if constexpr (Pulse) {
        pulseIntegrator = integrator;
        pulseOutput = value;
    } else {
        sawIntegrator = integrator;
        sawOutput = value;
    }
}

template <bool Pulse>
[[gnu::always_inline]] inline void BandLimitedOscillator::render(const float* pitch, const float* pulseOffset, float* out,
                                                                 int n)
{
    for (int start = 0; start < n; start += kChunk)
        renderChunk<Pulse>(pitch + start, pulseOffset + start, out + start, std::min(kChunk, n - start));
}

// The passes around the kernels also gain from AVX2: the coefficients run
// eight lanes in one register.
__attribute__((target_clones("avx2", "default"))) void BandLimitedOscillator::process(const float* const* inputs,
                                                                                       float* const* outputs, int n)
{
    float* out = outputs[0];
    const int32_t shape = waveform;
    if (shape == 2) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    if (phase > kPi)
        phase = phase - kTwoPi;
    if (shape == 0)
        render<false>(inputs[0], inputs[1], out, n);
    else
        render<true>(inputs[0], inputs[1], out, n);
}
