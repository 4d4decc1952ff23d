#pragma once

// How a parameter value sent by a host, a file or the editor becomes what a
// program keeps and what the engine record holds.

#include "programs/ParameterCurves.h"

namespace parameters {

// Whatever arrives, programs, engine and editor only ever see 0..1; NaN would
// otherwise pass every comparison unseen.
inline float heldInRange(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

inline float switchAtHalf(float v) { return v >= 0.5f ? 1.0f : 0.0f; }
inline float switchAboveHalf(float v) { return v > 0.5f ? 1.0f : 0.0f; }

// What the program keeps: semitone and two switch parameters are snapped,
// so sending a stored value back changes nothing.
inline float storedValue(int index, float v)
{
    switch (index) {
    case 2:
    case 8:
    case 14:
    case 50:
    case 51:
    case 52:
        return curves::snapToSemitone(v);
    case 48:
        return switchAtHalf(v);
    case 49:
        return switchAboveHalf(v);
    default:
        return v;
    }
}

// What the engine record holds: the on/off switches as exactly 0 or 1, the
// block driver compares them with 1.0.
inline float recordValue(int index, float v)
{
    switch (index) {
    case 5:
    case 11:
    case 17:
    case 28:
    case 46:
        return switchAtHalf(v);
    case 18:
    case 41:
        return switchAboveHalf(v);
    default:
        return storedValue(index, v);
    }
}

} // namespace parameters
