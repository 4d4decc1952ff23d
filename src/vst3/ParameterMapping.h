#pragma once

#include "programs/ParameterTable.h"
#include "programs/ProgramBank.h"
#include "vst3/Vst3Interfaces.h"

#include <cstdint>

// How hosts see the synth's controls through VST 3: the sound parameters
// with ids equal to their indices, one program-change parameter, and hidden
// stand-ins for every MIDI controller, channel pressure and pitch bend on
// all 16 channels, since VST 3 delivers those only as parameter changes.
namespace vst3 {

constexpr int kSoundParameters = parameters::count;
constexpr v3_param_id kProgramParameterId = 0x10000;
constexpr v3_param_id kFirstMidiParameterId = 0x20000;
constexpr int kMidiChannels = 16;
// Per channel: control changes 0..127, then channel pressure and pitch bend,
// numbered as IMidiMapping numbers them.
constexpr int kMidiControllersPerChannel = 130;
constexpr int kMidiParameters = kMidiChannels * kMidiControllersPerChannel;
// The host's list: sound parameters first, so a sound parameter's position
// is its id too, then the program parameter, then the MIDI stand-ins.
constexpr int kParameterCount = kSoundParameters + 1 + kMidiParameters;

// What hosts see as the program-format marker's title.
constexpr const char* kProgramFormatTitle = "Program Format";

constexpr std::int32_t kProgramListId = 1;
constexpr int kProgramCount = ProgramBank::size;

enum class ParameterRole { sound, program, midi, unknown };

struct ParameterRef {
    ParameterRole role = ParameterRole::unknown;
    int index = 0; // the sound parameter's index, or the MIDI stand-in's slot
};

ParameterRef resolve(v3_param_id id);
v3_param_id idAtPosition(int position);
// Fills the host's record for the parameter at `position`; false outside the list.
bool describe(int position, v3_param_info& info);

// A host's normalised value held to 0..1; what is no number at all is 0.
double unitRange(double normalized);

// Discrete steps of a sound parameter as VST 3 counts them, the table's.
int stepCount(int index);

// A sound parameter's value as the synth keeps it and as VST 3 normalises
// it. They are the same but for menus: the synth stores entry i as i/100,
// VST 3 spreads the entries evenly over 0..1.
double toNormalized(int index, float pluginValue);
float fromNormalized(int index, double normalized);

// The program-change parameter.
double programToNormalized(int program);
int programFromNormalized(double normalized);

v3_param_id midiParameterId(int channel, int controller);
// The MIDI message a stand-in's value stands for; answers its length.
int midiMessageFor(int slot, double normalized, std::uint8_t bytes[3]);

} // namespace vst3
