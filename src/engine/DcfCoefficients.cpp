#include "engine/DcfCoefficients.h"

#include "engine/TaylorSeries.h"

#include <cmath>

namespace {

// cos(2w) - 1 without the cancellation: -2 sin^2 w = -2w^2 (1 - w^2/3 + ...).
float cosineOfTwiceMinusOne(float w) { return -2.0f * w * w * (1.0f - w * w * (1.0f / 3.0f)); }

} // namespace

DcfCoefficients computeDcfCoefficients(float w, float inverseQ, bool highPass, bool normalised)
{
    DcfCoefficients c;
    const float e = static_cast<float>(taylor::expNeg14<double>(w * inverseQ));
    const float cos2w = taylor::cos6(2.0f * w);
    c.a1 = 2.0f * e * cos2w;
    c.a2 = -(e * e);
    // At the lowest cutoffs of very high rates cos(2w) rounds to 1 and E^2
    // rounds down, which leaves one real pole just outside the unit circle: a
    // slow exponential growth. The largest a1 below 1 - a2 keeps it inside.
    const float realPoleLimit = 1.0f - c.a2;
    if (c.a1 >= realPoleLimit)
        c.a1 = std::nextafter(realPoleLimit, 0.0f);

    // Only the normalised gains need the magnitude at the pole frequency.
    const auto poleMagnitude = [&] { return (1.0f - e) * std::sqrt(1.0f + e * e - 2.0f * e * taylor::cos6(4.0f * w)); };
    if (!highPass) {
        c.gain = normalised ? poleMagnitude() : 1.0f - c.a1 - c.a2;
    } else if (!normalised) {
        c.gain = (1.0f + c.a1 - c.a2) / 4.0f;
    } else {
        float denominator = cos2w - 1.0f;
        if (denominator > -kSmallestPolynomialDenominator)
            denominator = cosineOfTwiceMinusOne(w);
        c.gain = 0.5f * poleMagnitude() / denominator;
    }
    return c;
}
