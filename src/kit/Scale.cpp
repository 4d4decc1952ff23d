#include "kit/Scale.h"

#include <algorithm>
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

Rect Scale::covering(const Rect& device) const
{
    if (isUnity()) return device;
    auto down = [this](int v) { return static_cast<int>(std::floor(static_cast<double>(v) * 100.0 / percent_)); };
    auto up = [this](int v) { return static_cast<int>(std::ceil(static_cast<double>(v) * 100.0 / percent_)); };
    return {down(device.left), down(device.top), up(device.right), up(device.bottom)};
}

} // namespace kit
