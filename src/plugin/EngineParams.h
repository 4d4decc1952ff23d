#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engineparams_detail {

constexpr int parameterCount = 62;

// The engine's field order: the order programs are applied in.
constexpr std::array<std::int8_t, parameterCount - 1> fieldOrder{
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 46, 47, 18,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 35, 34, 36, 37, 39, 38,
    40, 41, 42, 43, 44, 45, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 61};

constexpr std::array<std::int8_t, parameterCount> makeFieldIndex()
{
    std::array<std::int8_t, parameterCount> fields{};
    fields.fill(-1);
    for (std::size_t field = 0; field < fieldOrder.size(); ++field)
        fields[static_cast<std::size_t>(fieldOrder[field])] = static_cast<std::int8_t>(field);
    return fields;
}

constexpr std::array<std::int8_t, parameterCount> fieldIndex = makeFieldIndex();

} // namespace engineparams_detail

// The parameter values as last applied to the engine, the ones getParameter
// answers and the displays show, addressed by parameter index. Index 60, the
// program format marker, has no field.
class EngineParams {
public:
    static constexpr int parameterCount = engineparams_detail::parameterCount;
    static constexpr int markerIndex = 60;

    static constexpr bool hasField(int index) { return index >= 0 && index < parameterCount && index != markerIndex; }

    float get(int index) const { return hasField(index) ? values[fieldOf(index)] : 0.0f; }
    void set(int index, float value)
    {
        if (hasField(index))
            values[fieldOf(index)] = value;
    }

    std::int32_t velocityCurveMode = 0;

private:
    static constexpr std::size_t fieldOf(int index)
    {
        return static_cast<std::size_t>(engineparams_detail::fieldIndex[static_cast<std::size_t>(index)]);
    }

    std::array<float, parameterCount - 1> values{};
};
