#pragma once

#include <array>
#include <cstdint>

// The 62 host parameters: what the host is told about each one and what a
// fresh program holds. The index is a parameter's identity everywhere: program
// slot, position in files, editor tag, MIDI-learn entry.

enum class ParameterKind : std::uint8_t {
    continuous,
    bipolar,  // continuous, 0.5 is the neutral middle
    choice,   // entry i stored as i/100
    semitone, // t semitones stored as t/48 + 0.5
    toggle,   // a switch, compared with 0.5
    marker,   // the program format marker; no sound setting
};

struct ParameterInfo {
    const char* name;
    const char* label;
    ParameterKind kind;
    float defaultValue;
};

namespace parameters {

constexpr int count = 62;
constexpr int formatMarker = 60;

// Commands between the plug-in object, its editor and MIDI learn; not host parameters.
constexpr int kProgramNameChanged = 63;
constexpr int kProgramListChanged = 64;
constexpr int kMidiLearnMode = 68;
constexpr int kMidiLearnSelect = 69;
constexpr int kMidiLearnForget = 70;

extern const std::array<ParameterInfo, count> table;

constexpr bool isHostParameter(int index) { return index >= 0 && index < count; }

// Name and label as the host is given them; empty for unknown indices.
const char* nameOf(int index);
const char* labelOf(int index);

} // namespace parameters
