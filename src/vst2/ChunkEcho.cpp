#include "vst2/ChunkEcho.h"

#include <cmath>

namespace {

// Within half a unit of the sixth significant digit of `held`: what any
// six-digit text of it reads back as, whichever way the host rounded.
bool sameAtSixDigits(float held, float value)
{
    if (held == value)
        return true;
    if (held == 0.0f || !std::isfinite(held) || !std::isfinite(value))
        return false;
    const double a = held;
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(a))) - 5.0);
    return std::fabs(a - static_cast<double>(value)) <= 0.5 * unit;
}

} // namespace

bool ChunkEcho::isEcho(int index, float held, float value)
{
    if (index < 0 || index >= parameters::count)
        return false;
    const std::uint64_t bit = std::uint64_t{1} << index;
    if ((armed.fetch_and(~bit, std::memory_order_relaxed) & bit) == 0)
        return false;
    return sameAtSixDigits(held, value);
}
