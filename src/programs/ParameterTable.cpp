#include "programs/ParameterTable.h"

namespace parameters {

namespace {
using K = ParameterKind;
using S = SwitchRule;
using D = ValueDisplay;
} // namespace

// Some names are spelt as hosts and saved automation already know them.
constexpr std::array<ParameterInfo, count> table{{
    {"Osc 1 Waveform", "", K::choice, 0.0f, 0.0f, D::oscillatorWaveform, S::none, false, &menus::oscillatorWaveform},
    {"Osc 1 Pulsewidth", "%", K::continuous, 0.5f, 0.5f, D::pulsewidth},
    {"Osc 1 Transpose", "", K::semitone, 0.5f, 0.5f, D::semitones},
    {"Osc 1 FineTune", "cent", K::bipolar, 0.5f, 0.5f, D::cents},
    {"Osc 1 Level", "dB", K::continuous, 0.5f, 0.8f, D::level},
    {"Osc 1 on/off", "", K::toggle, 1.0f, 1.0f, D::offOn, S::atHalf},
    {"Osc 2 Waveform", "", K::choice, 0.0f, 0.0f, D::oscillatorWaveform, S::none, false, &menus::oscillatorWaveform},
    {"Osc 2 Pulsewidth", "%", K::continuous, 0.5f, 0.5f, D::pulsewidth},
    {"Osc 2 Transpose", "", K::semitone, 0.5f, 0.5f, D::semitones},
    {"Osc 2 FineTune", "cent", K::bipolar, 0.5f, 0.5f, D::cents},
    {"Osc 2 Level", "dB", K::continuous, 0.5f, 0.8f, D::level},
    {"Osc 2 on/off", "", K::toggle, 0.0f, 0.0f, D::offOn, S::atHalf},
    {"Osc 3 Waveform", "", K::choice, 0.0f, 0.0f, D::oscillatorWaveform, S::none, false, &menus::oscillatorWaveform},
    {"Osc 3 Pulsewidth", "%", K::continuous, 0.5f, 0.5f, D::pulsewidth},
    {"Osc 3 Transpose", "", K::semitone, 0.5f, 0.5f, D::semitones},
    {"Osc 3 FineTune", "cent", K::bipolar, 0.5f, 0.5f, D::cents},
    {"Osc 3 Level", "dB", K::continuous, 0.5f, 0.8f, D::level},
    {"Osc 3 on/off", "", K::toggle, 0.0f, 0.0f, D::offOn, S::atHalf},
    {"Lfo 1 Mode", "", K::toggle, 0.0f, 0.0f, D::lfoMode, S::aboveHalf},
    {"Lfo 1 Waveform", "", K::choice, 0.0f, 0.0f, D::lfoWaveform, S::none, false, &menus::lfoWaveform},
    {"Lfo 1 Speed", "Hz", K::continuous, 0.0f, 0.5f, D::lfoSpeed},
    {"Osc 1 Lfo Pwm", "", K::continuous, 0.0f, 0.0f, D::amount},
    {"Osc 2 Lfo Pwm", "", K::continuous, 0.0f, 0.0f, D::amount},
    {"Osc 3 Lfo Pwm", "", K::continuous, 0.0f, 0.0f, D::amount},
    {"Osc 1 Lfo Mod", "cent", K::continuous, 0.0f, 0.0f, D::amount},
    {"Osc 2 Lfo Mod", "cent", K::continuous, 0.0f, 0.0f, D::amount},
    {"Osc 3 Lfo Mod", "cent", K::continuous, 0.0f, 0.0f, D::amount},
    {"Noise Level", "dB", K::continuous, 0.0f, 0.8f, D::level},
    {"Noise on/off", "", K::toggle, 0.0f, 0.0f, D::offOn, S::atHalf},
    {"Dcf Type", "", K::choice, 0.0f, 0.0f, D::filterType, S::none, false, &menus::filterType},
    {"CutoffFrequency", "Hz", K::continuous, 0.5f, 0.5f, D::amount},
    {"Q", "", K::continuous, 0.1f, 0.0f, D::amount},
    {"Dcf Env Depth", "", K::bipolar, 0.3f, 0.5f, D::amount},
    {"Dcf Attack", "ms", K::continuous, 0.0f, 0.0f, D::attackTime},
    {"Dcf Decay", "ms", K::continuous, 0.6f, 0.5f, D::decayTime},
    {"Dcf Sustain", "", K::continuous, 0.0f, 1.0f, D::sustainLevel},
    {"Dcf Release", "ms", K::continuous, 0.6f, 0.25f, D::releaseTime},
    {"Attack", "ms", K::continuous, 0.0f, 0.0f, D::attackTime},
    {"Decay", "ms", K::continuous, 0.6f, 0.5f, D::decayTime},
    {"Sustain", "", K::continuous, 1.0f, 1.0f, D::sustainLevel},
    {"Release", "ms", K::continuous, 0.6f, 0.25f, D::releaseTime},
    {"Lfo 2 Mode", "", K::toggle, 0.0f, 0.0f, D::lfoMode, S::aboveHalf},
    {"Lfo 2 Waveform", "", K::choice, 0.0f, 0.0f, D::lfoWaveform, S::none, false, &menus::lfoWaveform},
    {"Lfo 2 Speed", "Hz", K::continuous, 0.0f, 0.5f, D::lfoSpeed},
    {"Dcf Lfo Depth", "", K::continuous, 0.0f, 0.0f, D::amount},
    {"Volume", "dB", K::continuous, 0.67f, 0.8f, D::level},
    {"Portamento On/Off", "", K::toggle, 0.0f, 0.0f, D::offOn, S::atHalf},
    {"Portamento Speed", "", K::continuous, 0.0f, 0.8f, D::amount},
    {"Trigger Mode", "", K::toggle, 0.0f, 0.0f, D::none, S::atHalf, true},
    {"Dcf Norm", "", K::toggle, 0.0f, 0.0f, D::none, S::aboveHalf, true},
    {"Osc 1 PitchBend Range", "", K::semitone, 0.0f, 0.0f, D::none},
    {"Osc 2 PitchBend Range", "", K::semitone, 0.0f, 0.0f, D::none},
    {"Osc 3 PitchBend Range", "", K::semitone, 0.0f, 0.0f, D::none},
    {"PtichBend Cuttof", "", K::bipolar, 0.0f, 0.5f, D::none},
    {"Osc 1 Mod Wheel", "", K::continuous, 0.0f, 0.0f, D::none},
    {"Osc 2 Mod Wheel", "", K::continuous, 0.0f, 0.0f, D::none},
    {"Osc 3 Mod Wheel", "", K::continuous, 0.0f, 0.0f, D::none},
    {"Mod Wheel Cutoff", "", K::bipolar, 0.5f, 0.5f, D::none},
    {"Velocity Curve", "", K::choice, 0.0f, 0.0f, D::none, S::none, false, &menus::velocityCurve},
    {"Velocity Cutoff", "", K::bipolar, 0.5f, 0.5f, D::none},
    {"", "", K::marker, 0.0f, 0.0f, D::none},
    {"Velocity Depth", "", K::bipolar, 0.5f, 0.5f, D::velocityDepth},
}};

constexpr std::array<Id, count - 1> applyOrder{
    kOsc1Waveform,  kOsc1Pulsewidth, kOsc1Transpose, kOsc1FineTune,   kOsc1Level,     kOsc1On,
    kOsc2Waveform,  kOsc2Pulsewidth, kOsc2Transpose, kOsc2FineTune,   kOsc2Level,     kOsc2On,
    kOsc3Waveform,  kOsc3Pulsewidth, kOsc3Transpose, kOsc3FineTune,   kOsc3Level,     kOsc3On,
    kPortamentoOn,  kPortamentoSpeed, kOscLfoMode,   kOscLfoWaveform, kOscLfoSpeed,   kOsc1LfoPwm,
    kOsc2LfoPwm,    kOsc3LfoPwm,     kOsc1LfoPitch,  kOsc2LfoPitch,   kOsc3LfoPitch,  kNoiseLevel,
    kNoiseOn,       kDcfType,        kCutoff,        kResonance,
    // The filter is reset here.
    kDcfNorm,       kDcfEnvDepth,    kDcfAttack,     kDcfSustain,     kDcfDecay,      kDcfRelease,
    kAttack,        kSustain,        kDecay,         kRelease,        kDcfLfoMode,    kDcfLfoWaveform,
    kDcfLfoSpeed,   kDcfLfoDepth,    kVolume,        kTriggerMode,    kOsc1BendRange, kOsc2BendRange,
    kOsc3BendRange, kBendCutoff,     kOsc1ModWheel,  kOsc2ModWheel,   kOsc3ModWheel,  kModWheelCutoff,
    kVelocityCurve, kVelocityCutoff, kVelocityDepth,
};

namespace {

constexpr bool sameText(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Every switch has its rule and every menu its entries; nothing else has either.
static_assert([] {
    for (const ParameterInfo& info : table)
        if ((info.kind == K::toggle) != (info.switchRule != S::none) ||
            (info.kind == K::choice) != (info.menu->count > 0))
            return false;
    return true;
}());

// The names in code are the table's: a shift in one of them would move
// every parameter after it.
static_assert(sameText(table[kOsc1Waveform].name, "Osc 1 Waveform") && sameText(table[kOsc3On].name, "Osc 3 on/off") &&
              sameText(table[kOscLfoSpeed].name, "Lfo 1 Speed") && sameText(table[kOsc3LfoPitch].name, "Osc 3 Lfo Mod") &&
              sameText(table[kNoiseOn].name, "Noise on/off") && sameText(table[kCutoff].name, "CutoffFrequency") &&
              sameText(table[kDcfRelease].name, "Dcf Release") && sameText(table[kRelease].name, "Release") &&
              sameText(table[kDcfLfoDepth].name, "Dcf Lfo Depth") && sameText(table[kVolume].name, "Volume") &&
              sameText(table[kDcfNorm].name, "Dcf Norm") && sameText(table[kOsc3BendRange].name, "Osc 3 PitchBend Range") &&
              sameText(table[kModWheelCutoff].name, "Mod Wheel Cutoff") &&
              sameText(table[kVelocityCutoff].name, "Velocity Cutoff") && table[kFormatMarker].kind == K::marker &&
              sameText(table[kVelocityDepth].name, "Velocity Depth"));

// Every sound setting once, the marker never.
static_assert([] {
    std::array<int, count> seen{};
    for (Id id : applyOrder)
        ++seen[static_cast<std::size_t>(id)];
    for (int i = 0; i < count; ++i)
        if (seen[static_cast<std::size_t>(i)] != (i == kFormatMarker ? 0 : 1))
            return false;
    return true;
}());

// The three oscillators' rows differ only in their number.
static_assert([] {
    for (int p = 0; p < oscillatorStride; ++p)
        for (int n = 1; n < 3; ++n) {
            const ParameterInfo& first = table[static_cast<std::size_t>(p)];
            const ParameterInfo& other = table[static_cast<std::size_t>(p + oscillatorStride * n)];
            if (first.kind != other.kind || first.display != other.display || first.menu != other.menu ||
                !sameText(first.name + 5, other.name + 5) || other.name[4] != '1' + n)
                return false;
        }
    return true;
}());

} // namespace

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
