/*
 * Holds the fixed row of name, unit label, kind and default for each host parameter, and looks up
 * names and labels by index. A row's position is its index, so inserting or moving one would shift
 * the meaning of stored values and of the numbers written out in formatDisplay and
 * ProgramRecord::convertFromOldFormat. ProgramRecord's constructor copies the defaults from here.
 * They are in stored form, not in engine units: a transpose of 0.5 is (0.5 - 0.5) * 48 = 0
 * semitones.
 */
#include "programs/ParameterTable.h"

namespace parameters {

namespace {
using K = ParameterKind;
} // namespace

// Some names are spelt as hosts and saved automation already know them.
const std::array<ParameterInfo, count> table{{
    {"Osc 1 Waveform", "", K::choice, 0.0f},
    {"Osc 1 Pulsewidth", "%", K::continuous, 0.5f},
    {"Osc 1 Transpose", "", K::semitone, 0.5f},
    {"Osc 1 FineTune", "cent", K::bipolar, 0.5f},
    {"Osc 1 Level", "dB", K::continuous, 0.5f},
    {"Osc 1 on/off", "", K::toggle, 1.0f},
    {"Osc 2 Waveform", "", K::choice, 0.0f},
    {"Osc 2 Pulsewidth", "%", K::continuous, 0.5f},
    {"Osc 2 Transpose", "", K::semitone, 0.5f},
    {"Osc 2 FineTune", "cent", K::bipolar, 0.5f},
    {"Osc 2 Level", "dB", K::continuous, 0.5f},
    {"Osc 2 on/off", "", K::toggle, 0.0f},
    {"Osc 3 Waveform", "", K::choice, 0.0f},
    {"Osc 3 Pulsewidth", "%", K::continuous, 0.5f},
    {"Osc 3 Transpose", "", K::semitone, 0.5f},
    {"Osc 3 FineTune", "cent", K::bipolar, 0.5f},
    {"Osc 3 Level", "dB", K::continuous, 0.5f},
    {"Osc 3 on/off", "", K::toggle, 0.0f},
    {"Lfo 1 Mode", "", K::toggle, 0.0f},
    {"Lfo 1 Waveform", "", K::choice, 0.0f},
    {"Lfo 1 Speed", "Hz", K::continuous, 0.0f},
    {"Osc 1 Lfo Pwm", "", K::continuous, 0.0f},
    {"Osc 2 Lfo Pwm", "", K::continuous, 0.0f},
    {"Osc 3 Lfo Pwm", "", K::continuous, 0.0f},
    {"Osc 1 Lfo Mod", "cent", K::continuous, 0.0f},
    {"Osc 2 Lfo Mod", "cent", K::continuous, 0.0f},
    {"Osc 3 Lfo Mod", "cent", K::continuous, 0.0f},
    {"Noise Level", "dB", K::continuous, 0.0f},
    {"Noise on/off", "", K::toggle, 0.0f},
    {"Dcf Type", "", K::choice, 0.0f},
    {"CutoffFrequency", "Hz", K::continuous, 0.5f},
    {"Q", "", K::continuous, 0.1f},
    {"Dcf Env Depth", "", K::bipolar, 0.3f},
    {"Dcf Attack", "ms", K::continuous, 0.0f},
    {"Dcf Decay", "ms", K::continuous, 0.6f},
    {"Dcf Sustain", "", K::continuous, 0.0f},
    {"Dcf Release", "ms", K::continuous, 0.6f},
    {"Attack", "ms", K::continuous, 0.0f},
    {"Decay", "ms", K::continuous, 0.6f},
    {"Sustain", "", K::continuous, 1.0f},
    {"Release", "ms", K::continuous, 0.6f},
    {"Lfo 2 Mode", "", K::toggle, 0.0f},
    {"Lfo 2 Waveform", "", K::choice, 0.0f},
    {"Lfo 2 Speed", "Hz", K::continuous, 0.0f},
    {"Dcf Lfo Depth", "", K::continuous, 0.0f},
    {"Volume", "dB", K::continuous, 0.67f},
    {"Portamento On/Off", "", K::toggle, 0.0f},
    {"Portamento Speed", "", K::continuous, 0.0f},
    {"Trigger Mode", "", K::toggle, 0.0f},
    {"Dcf Norm", "", K::toggle, 0.0f},
    {"Osc 1 PitchBend Range", "", K::semitone, 0.0f},
    {"Osc 2 PitchBend Range", "", K::semitone, 0.0f},
    {"Osc 3 PitchBend Range", "", K::semitone, 0.0f},
    {"PtichBend Cuttof", "", K::bipolar, 0.0f},
    {"Osc 1 Mod Wheel", "", K::continuous, 0.0f},
    {"Osc 2 Mod Wheel", "", K::continuous, 0.0f},
    {"Osc 3 Mod Wheel", "", K::continuous, 0.0f},
    {"Mod Wheel Cutoff", "", K::bipolar, 0.5f},
    {"Velocity Curve", "", K::choice, 0.0f},
    {"Velocity Cutoff", "", K::bipolar, 0.5f},
    {"", "", K::marker, 0.0f},
    {"Velocity Depth", "", K::bipolar, 0.5f},
}};

// The returned text is a string literal, so it stays valid for the whole run and the caller must
// not free it. Row 60, the format marker, has an empty name, so an empty result does not prove
// that the index is unknown.
const char* nameOf(int index)
{
    // The range test comes first because the array's operator[] promises no check: -1 would be
    // cast to a huge position, and 62 is one past the last row.
    return isHostParameter(index) ? table[static_cast<std::size_t>(index)].name : "";
}

// Rows without a unit have an empty label, so an empty result is also normal for a known index
// such as 0.
const char* labelOf(int index)
{
    return isHostParameter(index) ? table[static_cast<std::size_t>(index)].label : "";
}

} // namespace parameters
