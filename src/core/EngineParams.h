#pragma once

#include "programs/ParameterTable.h"

#include <array>
#include <cstdint>

// The parameter values as the engine last took them on, addressed by
// parameter index, and the velocity curve mode derived from one of them. The
// block driver reads its switches and modes here. The program format
// marker holds no value.
class EngineParams {
public:
    static constexpr int parameterCount = parameters::count;
    static constexpr int markerIndex = parameters::formatMarker;

    static constexpr bool hasField(int index) { return index >= 0 && index < parameterCount && index != markerIndex; }

    float get(int index) const { return hasField(index) ? values[static_cast<std::size_t>(index)] : 0.0f; }
    void set(int index, float value)
    {
        if (hasField(index))
            values[static_cast<std::size_t>(index)] = value;
    }

    std::int32_t velocityCurveMode = 0;

private:
    std::array<float, parameterCount> values{};
};
