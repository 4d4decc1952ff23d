#pragma once

// Truncated Taylor polynomials that stand in for cos and exp on the audio path.
// Each is evaluated in Horner form with integer coefficients and one final
// scale, so every build computes the same values in the same order; the
// template parameter picks the precision the caller's arithmetic runs in; S is
// the type of the constants, the lane type when T is a vector of lanes.

namespace taylor {

// cos x through the x^16 term; good to 1e-4 for |x| up to about 3.
template <typename T, typename S = T>
constexpr T cos16(T x)
{
    const T u = x * x;
    T sum = u - S(240);
    sum = sum * u + S(43680);
    sum = sum * u - S(5765760);
    sum = sum * u + S(518918400);
    sum = sum * u - S(29059430400.0);
    sum = sum * u + S(871782912000.0);
    sum = sum * u - S(10461394944000.0);
    sum = sum * u + S(20922789888000.0);
    return sum * S(4.779477332387385e-14);
}

// cos x through the x^10 term.
template <typename T, typename S = T>
constexpr T cos10(T x)
{
    const T u = x * x;
    T sum = S(90) - u;
    sum = sum * u - S(5040);
    sum = sum * u + S(151200);
    sum = sum * u - S(1814400);
    sum = sum * u + S(3628800);
    return sum * S(2.755731922398589e-7);
}

// cos x through the x^6 term.
template <typename T, typename S = T>
constexpr T cos6(T x)
{
    const T u = x * x;
    T sum = S(30) - u;
    sum = sum * u - S(360);
    sum = sum * u + S(720);
    return sum * S(1.0 / 720.0);
}

// e^-v through the v^14 term.
template <typename T, typename S = T>
constexpr T expNeg14(T v)
{
    T sum = v - S(14);
    sum = sum * v + S(182);
    sum = sum * v - S(2184);
    sum = sum * v + S(24024);
    sum = sum * v - S(240240);
    sum = sum * v + S(2162160);
    sum = sum * v - S(17297280);
    sum = sum * v + S(121080960);
    sum = sum * v - S(726485760);
    sum = sum * v + S(3632428800.0);
    sum = sum * v - S(14529715200.0);
    sum = sum * v + S(43589145600.0);
    sum = sum * v - S(87178291200.0);
    sum = sum * v + S(87178291200.0);
    return sum * S(1.1470745597729725e-11);
}

} // namespace taylor
