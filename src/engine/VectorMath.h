#pragma once

#include <cstdint>

// Lane-by-lane arithmetic on GCC's vector types that the vector extensions do
// not offer themselves. Every helper is forced inline: a 32-byte vector passed
// by value to a real call would be passed differently with and without AVX,
// which is what GCC's -Wpsabi note says (silenced for the engine in its
// CMakeLists.txt), and no call here ever passes one.

namespace vectors {

using Floats4 = float __attribute__((vector_size(16)));
using Floats8 = float __attribute__((vector_size(32)));
using Ints8 = std::int32_t __attribute__((vector_size(32)));
using Doubles4 = double __attribute__((vector_size(32)));

// Adding and removing 1.5 x 2^23 rounds to the nearest integer, ties to even,
// under the default rounding mode; valid for magnitudes below 2^22. For
// scalars and vectors alike.
template <typename T>
[[gnu::always_inline]] inline T roundToEven(T x)
{
    constexpr float kMagic = 12582912.0f;
    return (x + kMagic) - kMagic;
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

// The same for doubles with 2^52. For non-negative lanes it equals the int64
// truncation (exact up to 2^63, where that conversion stops being defined);
// NaN stays NaN.
[[gnu::always_inline]] inline Doubles4 truncatePositive(Doubles4 v)
{
    constexpr double kShift = 4503599627370496.0;
    const Doubles4 nearest = (v + kShift) - kShift;
    const Doubles4 down = nearest > v ? nearest - 1.0 : nearest;
    return v < kShift ? down : v;
}

// N vectors of four doubles, each operation applied to all of them before the
// next: N independent chains of long-latency operations (divisions, long
// polynomials) then reach the core side by side, and overlap, rather than one
// after another through a scheduler that a single chain fills.
template <int N>
struct Wide {
    Doubles4 v[N];
};

#define KESTU_WIDE_OPERATOR(op)                                                                                        \
    template <int N>                                                                                                   \
    [[gnu::always_inline]] inline Wide<N> operator op(Wide<N> a, Wide<N> b)                                            \
    {                                                                                                                  \
        for (int j = 0; j < N; ++j)                                                                                    \
            a.v[j] = a.v[j] op b.v[j];                                                                                 \
        return a;                                                                                                      \
    }                                                                                                                  \
    template <int N>                                                                                                   \
    [[gnu::always_inline]] inline Wide<N> operator op(Wide<N> a, double b)                                             \
    {                                                                                                                  \
        for (int j = 0; j < N; ++j)                                                                                    \
            a.v[j] = a.v[j] op b;                                                                                      \
        return a;                                                                                                      \
    }
KESTU_WIDE_OPERATOR(+)
KESTU_WIDE_OPERATOR(-)
KESTU_WIDE_OPERATOR(*)
KESTU_WIDE_OPERATOR(/)
#undef KESTU_WIDE_OPERATOR

} // namespace vectors
