#pragma once

#include "kit/Geometry.h"

#include <array>

namespace kit {

// How many device pixels the editor draws for each of its own pixels. Views
// keep their rectangles in the editor's own pixels at every scale; only the
// drawing context and the window see device pixels.
class Scale {
public:
    static constexpr std::array<int, 7> percents{100, 125, 150, 175, 200, 250, 300};

    constexpr Scale() = default;
    // The supported scale nearest to `factor` (1.0 for nonsense).
    static Scale nearest(float factor);
    // The scale of exactly that percentage, or 100 % when it is not one of `percents`.
    static Scale ofPercent(int percent);

    constexpr int percent() const { return percent_; }
    constexpr float factor() const { return static_cast<float>(percent_) / 100.0f; }
    constexpr bool isUnity() const { return percent_ == 100; }
    // Position in `percents`.
    int index() const;

    // A length or coordinate in device pixels, rounded (halves upwards).
    int toDevice(int v) const
    {
        if (isUnity()) return v;
        const long long twice = 2LL * v * percent_ + 100;
        return static_cast<int>(twice >= 0 ? twice / 200 : -((-twice + 199) / 200));
    }
    Point toDevice(Point p) const { return {toDevice(p.x), toDevice(p.y)}; }
    Rect toDevice(const Rect& r) const
    {
        return {toDevice(r.left), toDevice(r.top), toDevice(r.right), toDevice(r.bottom)};
    }

    // The editor pixel whose device pixels (toDevice(x) up to toDevice(x + 1))
    // hold `device`.
    int toLogical(int device) const;
    Point toLogical(Point p) const { return {toLogical(p.x), toLogical(p.y)}; }
    // The editor pixels a device area touches, rounded outwards.
    Rect covering(const Rect& device) const;

    friend constexpr bool operator==(Scale, Scale) = default;

private:
    constexpr explicit Scale(int percent) : percent_(percent) {}
    int percent_ = 100;
};

} // namespace kit
