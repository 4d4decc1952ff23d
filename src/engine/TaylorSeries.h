#pragma once

// Truncated Taylor polynomials that stand in for cos and exp on the audio path.
// Each is evaluated in Horner form with integer coefficients and one final
// scale, so every build computes the same values in the same order; the
// template parameter picks the precision the caller's arithmetic runs in.

namespace taylor {

// cos x through the x^16 term; good to 1e-4 for |x| up to about 3.
template <typename T>
constexpr T cos16(T x)
{
    const T u = x * x;
    T sum = u - T(240);
    sum = sum * u + T(43680);
    sum = sum * u - T(5765760);
    sum = sum * u + T(518918400);
    sum = sum * u - T(29059430400.0);
    sum = sum * u + T(871782912000.0);
    sum = sum * u - T(10461394944000.0);
    sum = sum * u + T(20922789888000.0);
    return sum * T(4.779477332387385e-14);
}

// cos x through the x^10 term.
template <typename T>
constexpr T cos10(T x)
{
    const T u = x * x;
    T sum = T(90) - u;
    sum = sum * u - T(5040);
    sum = sum * u + T(151200);
    sum = sum * u - T(1814400);
    sum = sum * u + T(3628800);
    return sum * T(2.755731922398589e-7);
}

// cos x through the x^6 term.
template <typename T>
constexpr T cos6(T x)
{
    const T u = x * x;
    T sum = T(30) - u;
    sum = sum * u - T(360);
    sum = sum * u + T(720);
    return sum * T(1.0 / 720.0);
}

// e^-v through the v^14 term.
template <typename T>
constexpr T expNeg14(T v)
{
    T sum = v - T(14);
    sum = sum * v + T(182);
    sum = sum * v - T(2184);
    sum = sum * v + T(24024);
    sum = sum * v - T(240240);
    sum = sum * v + T(2162160);
    sum = sum * v - T(17297280);
    sum = sum * v + T(121080960);
    sum = sum * v - T(726485760);
    sum = sum * v + T(3632428800.0);
    sum = sum * v - T(14529715200.0);
    sum = sum * v + T(43589145600.0);
    sum = sum * v - T(87178291200.0);
    sum = sum * v + T(87178291200.0);
    return sum * T(1.1470745597729725e-11);
}

} // namespace taylor
