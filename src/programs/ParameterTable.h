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
    float defaultValue;
    ValueDisplay display;
    SwitchRule switchRule = SwitchRule::none;
    // The program keeps the switch as 0 or 1 rather than the value sent.
    bool keptAsSwitch = false;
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

// Name and label as the host is given them; empty for unknown indices.
const char* nameOf(int index);
const char* labelOf(int index);

} // namespace parameters
