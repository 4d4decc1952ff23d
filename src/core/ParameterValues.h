#pragma once

// How a parameter value sent by a host, a file or the editor becomes what a
// program keeps and what the engine record holds.

#include "programs/ParameterCurves.h"
#include "programs/ParameterTable.h"

namespace parameters {

// Whatever arrives, programs, engine and editor only ever see 0..1; NaN would
// otherwise pass every comparison unseen.
inline float heldInRange(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

inline float switchAtHalf(float v) { return v >= 0.5f ? 1.0f : 0.0f; }
inline float switchAboveHalf(float v) { return v > 0.5f ? 1.0f : 0.0f; }

inline float switchValue(SwitchRule rule, float v)
{
    return rule == SwitchRule::aboveHalf ? switchAboveHalf(v) : switchAtHalf(v);
}

// What the program keeps: semitone fields and the switches kept as switches
// snapped, so sending a stored value back changes nothing.
inline float storedValue(int index, float v)
{
    const ParameterInfo& info = table[static_cast<std::size_t>(index)];
    if (info.kind == ParameterKind::semitone)
        return curves::snapToSemitone(v);
    if (info.keptAsSwitch)
        return switchValue(info.switchRule, v);
    return v;
}

// What the engine record holds: every switch as exactly 0 or 1, which the
// block driver compares with 1.0.
inline float recordValue(int index, float v)
{
    const ParameterInfo& info = table[static_cast<std::size_t>(index)];
    if (info.kind == ParameterKind::toggle)
        return switchValue(info.switchRule, v);
    return storedValue(index, v);
}

} // namespace parameters
