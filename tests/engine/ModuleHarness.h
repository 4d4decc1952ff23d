#pragma once

// Runs an engine module over whole signals the way the block driver does: in
// blocks of 256 samples, each input a buffer pointer, one output overwritten.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace harness {

constexpr std::size_t kBlock = 256;

template <typename Module, typename... Signals>
std::vector<float> render(Module& module, std::size_t length, const Signals&... inputs)
{
    std::vector<float> out(length);
    for (std::size_t start = 0; start < length; start += kBlock) {
        const int n = static_cast<int>(std::min(kBlock, length - start));
        const float* in[] = {(inputs.data() + start)..., nullptr};
        float* outs[] = {out.data() + start};
        module.process(in, outs, n);
    }
    return out;
}

inline std::vector<float> constant(std::size_t length, float value) { return std::vector<float>(length, value); }

inline std::vector<float> sine(std::size_t length, double frequency, double sampleRate, double amplitude = 1.0)
{
    std::vector<float> x(length);
    for (std::size_t i = 0; i < length; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(i) / sampleRate));
    return x;
}

// Gate of one note from silence: 2 on the first sample, 1 while held, 0 after.
inline std::vector<float> noteGate(std::size_t length, std::size_t on, std::size_t off = SIZE_MAX)
{
    std::vector<float> gate(length, 0.0f);
    for (std::size_t i = on; i < std::min(off, length); ++i)
        gate[i] = i == on ? 2.0f : 1.0f;
    return gate;
}

} // namespace harness
