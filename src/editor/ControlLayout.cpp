#include "editor/ControlLayout.h"

namespace layout {

namespace {

using K = ControlKind;
using namespace parameters;

constexpr ParameterControl knob(Id id, kit::PixelRect rect) { return {id, K::knob, rect}; }
constexpr ParameterControl bipolar(Id id, kit::PixelRect rect) { return {id, K::bipolarKnob, rect}; }
constexpr ParameterControl led(Id id, kit::PixelRect rect) { return {id, K::ledSwitch, rect}; }
constexpr ParameterControl semitones(Id id, kit::PixelRect rect) { return {id, K::semitoneField, rect}; }
constexpr ParameterControl menu(Id id, kit::PixelRect rect) { return {id, K::parameterMenu, rect}; }

} // namespace

// Panel by panel, as the artwork's captions read.
constexpr std::array<ParameterControl, controlCount> parameterControls{{
    // osc 1
    menu(kOsc1Waveform, {8, 40, 44, 51}),
    semitones(kOsc1BendRange, {67, 41, 90, 52}),
    semitones(kOsc1Transpose, {119, 41, 142, 52}),
    bipolar(kOsc1FineTune, {162, 27, 204, 64}),
    knob(kOsc1LfoPitch, {6, 80, 48, 116}),
    knob(kOsc1ModWheel, {58, 80, 100, 116}),
    bipolar(kOsc1Pulsewidth, {110, 80, 152, 117}),
    knob(kOsc1LfoPwm, {162, 80, 204, 116}),
    // osc 2
    menu(kOsc2Waveform, {8, 173, 44, 184}),
    semitones(kOsc2BendRange, {67, 175, 90, 186}),
    semitones(kOsc2Transpose, {119, 175, 142, 186}),
    bipolar(kOsc2FineTune, {162, 160, 204, 197}),
    knob(kOsc2LfoPitch, {6, 213, 48, 249}),
    knob(kOsc2ModWheel, {58, 213, 100, 249}),
    bipolar(kOsc2Pulsewidth, {110, 213, 152, 250}),
    knob(kOsc2LfoPwm, {162, 213, 204, 249}),
    // osc 3
    menu(kOsc3Waveform, {8, 306, 44, 317}),
    semitones(kOsc3BendRange, {67, 308, 90, 319}),
    semitones(kOsc3Transpose, {119, 308, 142, 319}),
    bipolar(kOsc3FineTune, {162, 293, 204, 330}),
    knob(kOsc3LfoPitch, {6, 346, 48, 382}),
    knob(kOsc3ModWheel, {58, 346, 100, 382}),
    bipolar(kOsc3Pulsewidth, {110, 346, 152, 383}),
    knob(kOsc3LfoPwm, {162, 346, 204, 382}),
    // mixer
    knob(kOsc1Level, {217, 28, 259, 64}),
    knob(kOsc2Level, {269, 28, 311, 64}),
    knob(kOsc3Level, {320, 28, 362, 64}),
    knob(kNoiseLevel, {372, 28, 414, 64}),
    led(kOsc1On, {220, 85, 256, 112}),
    led(kOsc2On, {272, 85, 308, 112}),
    led(kOsc3On, {323, 85, 359, 112}),
    led(kNoiseOn, {374, 85, 410, 112}),
    // dcf
    menu(kDcfType, {220, 173, 256, 184}),
    led(kDcfNorm, {272, 166, 308, 193}),
    knob(kCutoff, {321, 161, 363, 197}),
    knob(kResonance, {373, 161, 415, 197}),
    bipolar(kDcfEnvDepth, {217, 213, 259, 250}),
    knob(kDcfLfoDepth, {269, 213, 311, 249}),
    bipolar(kVelocityCutoff, {217, 265, 259, 302}),
    bipolar(kModWheelCutoff, {269, 265, 311, 302}),
    bipolar(kBendCutoff, {321, 265, 363, 302}),
    // env dcf
    knob(kDcfAttack, {217, 346, 259, 382}),
    knob(kDcfDecay, {268, 346, 310, 382}),
    knob(kDcfSustain, {320, 346, 362, 382}),
    knob(kDcfRelease, {372, 346, 414, 382}),
    // dca
    menu(kVelocityCurve, {444, 174, 480, 185}),
    bipolar(kVelocityDepth, {506, 161, 548, 198}),
    knob(kVolume, {571, 161, 613, 197}),
    // env dca
    knob(kAttack, {428, 242, 470, 278}),
    knob(kDecay, {480, 242, 522, 278}),
    knob(kSustain, {531, 242, 573, 278}),
    knob(kRelease, {583, 242, 625, 278}),
    // lfo osc
    menu(kOscLfoWaveform, {22, 440, 58, 451}),
    knob(kOscLfoSpeed, {83, 428, 125, 464}),
    led(kOscLfoMode, {151, 433, 187, 460}),
    // lfo dcf
    menu(kDcfLfoWaveform, {233, 440, 269, 451}),
    knob(kDcfLfoSpeed, {294, 428, 336, 464}),
    led(kDcfLfoMode, {362, 433, 398, 460}),
    // portamento
    led(kPortamentoOn, {431, 433, 467, 460}),
    knob(kPortamentoSpeed, {480, 428, 522, 464}),
    // trigger
    led(kTriggerMode, {538, 433, 574, 460}),
}};

namespace {

// Position in the table by parameter index, -1 for none. Built at compile
// time: the audio thread looks controls up, and must never wait for a
// first-use initialisation.
constexpr std::array<int, parameters::count> makePositions()
{
    std::array<int, parameters::count> positions{};
    positions.fill(-1);
    for (std::size_t i = 0; i < parameterControls.size(); ++i)
        positions[static_cast<std::size_t>(parameterControls[i].tag)] = static_cast<int>(i);
    return positions;
}

constexpr std::array<int, parameters::count> positions = makePositions();

} // namespace

const ParameterControl* controlFor(int tag)
{
    // Negative indices and tags from 64 up end here, before the cast to an unsigned index.
    if (tag < 0 || tag >= static_cast<int>(positions.size()))
        return nullptr;
    const int position = positions[static_cast<std::size_t>(tag)];
    // Tag 6 is in row 8, counted from 0, and gives that row's address, valid for the whole run;
    // tag 60 has -1 and gives nullptr.
    return position < 0 ? nullptr : &parameterControls[static_cast<std::size_t>(position)];
}

} // namespace layout
