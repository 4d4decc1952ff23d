#pragma once

// Measurements a listener with an analyser would take: levels, spectra and the
// frequency of the strongest partial. Header-only so every test folder can use it.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace analysis {

inline double rms(const std::vector<float>& x, std::size_t begin = 0, std::size_t end = SIZE_MAX)
{
    end = std::min(end, x.size());
    if (begin >= end)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += double(x[i]) * double(x[i]);
    return std::sqrt(sum / double(end - begin));
}

inline double peak(const std::vector<float>& x, std::size_t begin = 0, std::size_t end = SIZE_MAX)
{
    end = std::min(end, x.size());
    double p = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        p = std::max(p, std::abs(double(x[i])));
    return p;
}

inline double toDb(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-30)); }

// In-place radix-2 FFT; the size must be a power of two.
inline void fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / double(len);
        const std::complex<double> wlen(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wlen;
            }
        }
    }
}

// Power spectrum of `size` samples from `begin` (power of two) under a
// Blackman-Harris window, whose side lobes sit below -90 dB so that leakage
// does not pass for aliasing.
inline std::vector<double> powerSpectrum(const std::vector<float>& x, std::size_t begin, std::size_t size)
{
    std::vector<std::complex<double>> a(size);
    for (std::size_t i = 0; i < size; ++i) {
        const double t = 2.0 * std::numbers::pi * double(i) / double(size);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        a[i] = w * double(x[begin + i]);
    }
    fft(a);
    std::vector<double> power(size / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm(a[k]);
    return power;
}

// Frequency of the strongest partial, refined by a parabola through the log
// magnitudes of the peak bin and its neighbours.
inline double dominantFrequency(const std::vector<float>& x, std::size_t begin, std::size_t size, double sampleRate)
{
    const auto power = powerSpectrum(x, begin, size);
    std::size_t k = 1;
    for (std::size_t i = 1; i + 1 < power.size(); ++i)
        if (power[i] > power[k])
            k = i;
    const double a = std::log(power[k - 1] + 1e-300);
    const double b = std::log(power[k] + 1e-300);
    const double c = std::log(power[k + 1] + 1e-300);
    const double offset = 0.5 * (a - c) / (a - 2 * b + c);
    return (double(k) + offset) * sampleRate / double(size);
}

// Amplitude of the component at `frequency` (Goertzel over whole samples).
inline double amplitudeAt(const std::vector<float>& x, std::size_t begin, std::size_t size, double frequency,
                          double sampleRate)
{
    const double w = 2.0 * std::numbers::pi * frequency / sampleRate;
    std::complex<double> sum(0.0);
    for (std::size_t i = 0; i < size; ++i)
        sum += double(x[begin + i]) * std::polar(1.0, -w * double(i));
    return 2.0 * std::abs(sum) / double(size);
}

} // namespace analysis

namespace analysis {

// Alias-to-signal ratio in dB of a wave meant to hold only harmonics of f0:
// the strongest spectral line more than `guardBins` away from every multiple
// of f0, relative to the strongest harmonic. Lines below f0 / 2 are left out:
// that is where DC, its window leakage and slow level changes live, not
// aliases.
inline double aliasToSignalDb(const std::vector<float>& x, std::size_t begin, std::size_t size, double f0,
                              double sampleRate, std::size_t guardBins = 8)
{
    const auto power = powerSpectrum(x, begin, size);
    const double binHz = sampleRate / double(size);
    double signal = 0.0;
    double alias = 0.0;
    for (auto k = std::size_t(0.5 * f0 / binHz); k < power.size(); ++k) {
        const double f = double(k) * binHz;
        const double harmonic = std::round(f / f0);
        const bool onHarmonic = harmonic >= 1.0 && std::abs(f - harmonic * f0) <= double(guardBins) * binHz;
        double& strongest = onHarmonic ? signal : alias;
        strongest = std::max(strongest, power[k]);
    }
    return 10.0 * std::log10(std::max(alias, 1e-300) / std::max(signal, 1e-300));
}

} // namespace analysis

namespace analysis {

// Frequency of the strongest partial to a small part of a cent: the coarse
// peak, refined by the phase the partial turns through between the two
// halves of the stretch (Hann windows, half the size apart). Needs a steady
// tone whose partial stays within a few bins of the coarse peak.
inline double preciseFrequency(const std::vector<float>& x, std::size_t begin, std::size_t size, double sampleRate)
{
    const std::size_t half = size / 2;
    const double coarse = dominantFrequency(x, begin, size, sampleRate);
    const auto phaseAt = [&](std::size_t start) {
        const double w = 2.0 * std::numbers::pi * coarse / sampleRate;
        std::complex<double> sum(0.0);
        for (std::size_t i = 0; i < half; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(half));
            sum += hann * double(x[start + i]) * std::polar(1.0, -w * double(start - begin + i));
        }
        return std::arg(sum);
    };
    double turn = phaseAt(begin + half) - phaseAt(begin);
    turn = std::remainder(turn, 2.0 * std::numbers::pi);
    return coarse + turn * sampleRate / (2.0 * std::numbers::pi * double(half));
}

inline double centsBetween(double frequency, double reference) { return 1200.0 * std::log2(frequency / reference); }

} // namespace analysis

