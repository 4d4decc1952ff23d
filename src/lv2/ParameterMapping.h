#pragma once

// Where things sit in Kestu.lv2: the URIs and the port of every parameter.
// The Turtle generator and the plug-in both read this, so the bundle's
// description and the binary cannot disagree.

#include "programs/ParameterTable.h"

#include <cstdint>

namespace lv2port {

inline constexpr const char* pluginUri = "urn:nerovask:kestu";
inline constexpr const char* uiUri = "urn:nerovask:kestu#editor";
// The key the whole state (every program, its name, the current program) is saved under.
inline constexpr const char* chunkKey = "urn:nerovask:kestu#chunk";
// The key a preset's one program is saved under.
inline constexpr const char* programKey = "urn:nerovask:kestu#program";
inline constexpr const char* binaryName = "Kestu.so";

enum : std::uint32_t {
    midiIn = 0,
    audioLeft = 1,
    audioRight = 2,
    firstParameter = 3,
};

// Every parameter but the program format marker, which carries no sound
// setting and belongs to the saved state alone.
constexpr bool hasPort(int parameter)
{
    return parameters::isHostParameter(parameter) && parameter != parameters::formatMarker;
}

constexpr int parameterPortCount = parameters::count - 1;
constexpr std::uint32_t portCount = firstParameter + parameterPortCount;

constexpr std::uint32_t portOf(int parameter)
{
    return firstParameter + static_cast<std::uint32_t>(parameter < parameters::formatMarker ? parameter : parameter - 1);
}

// The parameter a port carries, or -1 for the MIDI and audio ports.
constexpr int parameterOf(std::uint32_t port)
{
    if (port < firstParameter || port >= portCount)
        return -1;
    const int slot = static_cast<int>(port - firstParameter);
    return slot < parameters::formatMarker ? slot : slot + 1;
}

// The entries of a menu's port, as the editor's menus offer them.
constexpr int choiceEntries(int parameter)
{
    switch (parameter) {
    case parameters::kOscLfoWaveform:
    case parameters::kDcfLfoWaveform:
        return 5;
    case parameters::kVelocityCurve:
        return 3;
    default:
        return 2;
    }
}

// Where a parameter's port ends: a menu's port holds its entries (entry / 100)
// and nothing past the last one; every other port spans 0..1. Kestu.ttl
// gives the same maximum (a test reads both).
inline float portMaximum(int parameter)
{
    return parameters::table[static_cast<std::size_t>(parameter)].kind == ParameterKind::choice
               ? static_cast<float>(choiceEntries(parameter) - 1) / 100.0f
               : 1.0f;
}

} // namespace lv2port
