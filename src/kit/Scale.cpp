#include "kit/Scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kit {

Scale Scale::nearest(float factor)
{
    if (!(factor > 0.0f) || !std::isfinite(factor)) return {};
    const float wanted = factor * 100.0f;
    int best = percents.front();
    for (int p : percents) {
        if (std::abs(static_cast<float>(p) - wanted) < std::abs(static_cast<float>(best) - wanted)) best = p;
    }
    return Scale(best);
}

Scale Scale::ofPercent(int percent)
{
    return std::find(percents.begin(), percents.end(), percent) != percents.end() ? Scale(percent) : Scale();
}

int Scale::index() const
{
    return static_cast<int>(std::find(percents.begin(), percents.end(), percent_) - percents.begin());
}

int Scale::toLogical(int device) const
{
    if (isUnity()) return device;
    // x with round(x s) <= device < round((x + 1) s), rounding halves up:
    // the largest x below (device + 0.5) / s, in whole numbers.
    const long long numerator = 200LL * device + 100 - 1;
    const long long denominator = 2LL * percent_;
    const long long quotient = numerator / denominator;
    return static_cast<int>(numerator % denominator < 0 ? quotient - 1 : quotient);
}

Rect Scale::covering(const Rect& device) const
{
    if (isUnity() || device.isEmpty()) return device;
    return {toLogical(device.left), toLogical(device.top), toLogical(device.right - 1) + 1,
            toLogical(device.bottom - 1) + 1};
}

} // namespace kit
