#pragma once

#include "programs/ParameterMenus.h"

#include <array>
#include <cstdint>

// The host parameters: what the host and the editor are told about each one
// and what a fresh program holds. The index is a parameter's identity
// everywhere: program slot, position in files, editor tag, MIDI-learn entry.

enum class ParameterKind : std::uint8_t {
    continuous,
    bipolar,  // continuous, 0.5 is the neutral middle
    choice,   // a menu: entry i stored as i/100
    semitone, // t semitones stored as t/48 + 0.5
    toggle,   // a switch, compared with 0.5
    marker,   // the program format marker; no sound setting
};

// Which text a parameter's value is shown as (see DisplayForm.h for how
// each one reads).
enum class ValueDisplay : std::uint8_t {
    none, // no text
    oscillatorWaveform,
    offOn,
    lfoMode,
    lfoWaveform,
    filterType,
    pulsewidth,
    semitones,
    cents,
    level,
    lfoSpeed,
    amount, // the value itself
    attackTime,
    decayTime,
    sustainLevel,
    releaseTime,
    velocityDepth,
};

// How a switch reads its value, and whether the program keeps it as read.
enum class SwitchRule : std::uint8_t {
    none,        // not a switch
    atHalf,      // on from 0.5
    aboveHalf,   // on above 0.5
};

struct ParameterInfo {
    const char* name;
    const char* label;
    ParameterKind kind;
    // What a fresh program holds, and what a host is told is the default.
    float defaultValue;
    // What Ctrl+click on the parameter's knob in the editor sets: the knob's
    // middle or its artwork's resting place, which for the levels, times,
    // the LFO speeds, Q and the centred knobs is not the program default.
    // A parameter without a knob holds its program default here.
    float editorDefault;
    ValueDisplay display;
    SwitchRule switchRule = SwitchRule::none;
    // The program keeps the switch as 0 or 1 rather than the value sent.
    bool keptAsSwitch = false;
    // A menu's entries; none (no entries) for anything but a menu.
    const parameters::MenuEntries* menu = &parameters::menus::none;
};

namespace parameters {

// Every parameter by name; the number is its index everywhere.
enum Id : int {
    kOsc1Waveform, kOsc1Pulsewidth, kOsc1Transpose, kOsc1FineTune, kOsc1Level, kOsc1On,
    kOsc2Waveform, kOsc2Pulsewidth, kOsc2Transpose, kOsc2FineTune, kOsc2Level, kOsc2On,
    kOsc3Waveform, kOsc3Pulsewidth, kOsc3Transpose, kOsc3FineTune, kOsc3Level, kOsc3On,
    kOscLfoMode, kOscLfoWaveform, kOscLfoSpeed,
    kOsc1LfoPwm, kOsc2LfoPwm, kOsc3LfoPwm,
    kOsc1LfoPitch, kOsc2LfoPitch, kOsc3LfoPitch,
    kNoiseLevel, kNoiseOn,
    kDcfType, kCutoff, kResonance, kDcfEnvDepth,
    kDcfAttack, kDcfDecay, kDcfSustain, kDcfRelease,
    kAttack, kDecay, kSustain, kRelease,
    kDcfLfoMode, kDcfLfoWaveform, kDcfLfoSpeed, kDcfLfoDepth,
    kVolume, kPortamentoOn, kPortamentoSpeed, kTriggerMode, kDcfNorm,
    kOsc1BendRange, kOsc2BendRange, kOsc3BendRange, kBendCutoff,
    kOsc1ModWheel, kOsc2ModWheel, kOsc3ModWheel, kModWheelCutoff,
    kVelocityCurve, kVelocityCutoff, kFormatMarker, kVelocityDepth,
    kParameterCount
};

constexpr int count = kParameterCount;
constexpr int formatMarker = kFormatMarker;

// The oscillators' parameters repeat every six indices.
constexpr int oscillatorStride = kOsc2Waveform - kOsc1Waveform;
constexpr int ofOscillator(Id firstOscillatorsParameter, int oscillator)
{
    return firstOscillatorsParameter + oscillatorStride * oscillator;
}

// MIDI-learn commands a host or the editor sends through setParameter; not
// host parameters.
constexpr int kMidiLearnMode = 68;
constexpr int kMidiLearnSelect = 69;
constexpr int kMidiLearnForget = 70;

extern const std::array<ParameterInfo, count> table;

// The order a program reaches the engine and the editor: each envelope gets
// its sustain before its decay, and the filter is reset between the sources'
// group and the rest, which begins with filterResetBefore. The format
// marker is no sound setting and has no place.
extern const std::array<Id, count - 1> applyOrder;
constexpr Id filterResetBefore = kDcfNorm;

constexpr bool isHostParameter(int index) { return index >= 0 && index < count; }

// A semitone field runs from -semitoneSpan to +semitoneSpan.
constexpr int semitoneSpan = 24;

// The whole steps a host may offer: entries - 1 for a menu, 1 for a switch,
// one per semitone for a semitone field, 0 when continuous.
constexpr int stepCount(const ParameterInfo& info)
{
    switch (info.kind) {
    case ParameterKind::choice:
        return info.menu->count - 1;
    case ParameterKind::toggle:
        return 1;
    case ParameterKind::semitone:
        return 2 * semitoneSpan;
    default:
        return 0;
    }
}

// A value as a face shows it in whole steps (a menu's entry, a switch's 0
// or 1, semitones), where it does; the synth's own 0..1 value otherwise.
struct PlainRange {
    double minimum;
    double maximum;
};

constexpr PlainRange plainRange(const ParameterInfo& info)
{
    switch (info.kind) {
    case ParameterKind::choice:
        return {0.0, static_cast<double>(info.menu->count - 1)};
    case ParameterKind::semitone:
        return {-semitoneSpan, semitoneSpan};
    default:
        return {0.0, 1.0};
    }
}

// Name and label as the host is given them; empty for unknown indices.
const char* nameOf(int index);
const char* labelOf(int index);

} // namespace parameters
