#pragma once

#include "engine/VectorLanes.h"

#include <immintrin.h>

#include <cstdint>

namespace gate {

/// The first sample from i on where the gate rises by more than `riseLimit`
/// over the sample before it (`last` before i), or falls below `closedBelow`;
/// n if none does. `last` is left at the gate of the sample before the one
/// returned. Note starts and releases are rare, so sixteen samples are
/// compared at a time, each against its neighbour.
[[gnu::always_inline]] inline int nextEvent(const float* gate, int i, int n, float& last, float riseLimit,
                                            float closedBelow)
{
    using Floats = float __attribute__((vector_size(16)));
    using Ints = std::int32_t __attribute__((vector_size(16)));
    const auto opens = [&](float g, float before) { return g - before > riseLimit || g < closedBelow; };
    if (i >= n || opens(gate[i], last))
        return i;
    const auto eventsIn = [&](int at) {
        const Floats g = lanes::load<Floats>(gate + at);
        const Ints events = (g - lanes::load<Floats>(gate + at - 1) > riseLimit) | (g < closedBelow);
        return events;
    };
    for (++i; i + 16 <= n; i += 16) {
        const Ints events = eventsIn(i) | eventsIn(i + 4) | eventsIn(i + 8) | eventsIn(i + 12);
        if (_mm_movemask_ps(__m128(events)) != 0)
            break;
    }
    for (; i + 4 <= n; i += 4)
        if (_mm_movemask_ps(__m128(eventsIn(i))) != 0)
            break;
    for (; i < n && !opens(gate[i], gate[i - 1]); ++i) {
    }
    last = gate[i - 1];
    return i;
}

} // namespace gate
