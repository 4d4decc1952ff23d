#include "vst3/ParameterMapping.h"

#include "programs/ParameterTable.h"
#include "vst3/Utf16Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vst3 {

namespace {

const ParameterInfo& infoOf(int index) { return parameters::table[static_cast<std::size_t>(index)]; }

int menuEntries(int index) { return infoOf(index).menu->count; }

bool isMenu(int index) { return infoOf(index).kind == ParameterKind::choice; }

void describeSound(int index, v3_param_info& info)
{
    const ParameterInfo& source = infoOf(index);
    const bool marker = source.kind == ParameterKind::marker;
    // The marker has no name in the table; hosts get the one CLAP shows.
    const char* title = marker ? kProgramFormatTitle : source.name;
    info.param_id = static_cast<v3_param_id>(index);
    toUtf16(title, info.title, 128);
    toUtf16(title, info.short_title, 128);
    toUtf16(source.label, info.units, 128);
    info.step_count = stepCount(index);
    info.default_normalised_value = toNormalized(index, source.defaultValue);
    info.unit_id = kRootUnitId;
    // The format marker travels with programs but sets nothing a host would
    // automate or edit. It stays shown: hosts that address parameters by
    // their position among the shown ones keep every index.
    info.flags = marker ? V3_PARAM_READ_ONLY : V3_PARAM_CAN_AUTOMATE;
    if (isMenu(index))
        info.flags |= V3_PARAM_IS_LIST;
}

void describeProgram(v3_param_info& info)
{
    info.param_id = kProgramParameterId;
    toUtf16("Program", info.title, 128);
    toUtf16("Program", info.short_title, 128);
    toUtf16("", info.units, 128);
    info.step_count = kProgramCount - 1;
    info.default_normalised_value = 0.0;
    info.unit_id = kRootUnitId;
    info.flags = V3_PARAM_CAN_AUTOMATE | V3_PARAM_IS_LIST | V3_PARAM_PROGRAM_CHANGE;
}

void describeMidi(int slot, v3_param_info& info)
{
    const int channel = slot / kMidiControllersPerChannel;
    const int controller = slot % kMidiControllersPerChannel;
    char title[64];
    if (controller == kAfterTouch)
        std::snprintf(title, sizeof title, "MIDI CC %d|Channel Pressure", channel + 1);
    else if (controller == kPitchBend)
        std::snprintf(title, sizeof title, "MIDI CC %d|Pitch Bend", channel + 1);
    else
        std::snprintf(title, sizeof title, "MIDI CC %d|%d", channel + 1, controller);
    info.param_id = kFirstMidiParameterId + static_cast<v3_param_id>(slot);
    toUtf16(title, info.title, 128);
    toUtf16(title, info.short_title, 128);
    toUtf16("", info.units, 128);
    info.step_count = controller == kPitchBend ? 16383 : 127;
    info.default_normalised_value = controller == kPitchBend ? 8192.0 / 16383.0 : 0.0;
    info.unit_id = kRootUnitId;
    // Hidden and not automatable: with more than 512 automatable parameters
    // Ardour turns automation off for all of them; the title keeps it from
    // listing these at all. Read-only, as VST 3 wants a hidden parameter to
    // be: a host's MIDI mapping still sends them, but neither its own
    // controls nor its automation write them.
    info.flags = V3_PARAM_IS_HIDDEN | V3_PARAM_READ_ONLY;
}

} // namespace

double unitRange(double normalized) { return normalized >= 0.0 ? std::min(normalized, 1.0) : 0.0; }

ParameterRef resolve(v3_param_id id)
{
    if (id < static_cast<v3_param_id>(kSoundParameters))
        return {ParameterRole::sound, static_cast<int>(id)};
    if (id == kProgramParameterId)
        return {ParameterRole::program, 0};
    if (id >= kFirstMidiParameterId && id < kFirstMidiParameterId + static_cast<v3_param_id>(kMidiParameters))
        return {ParameterRole::midi, static_cast<int>(id - kFirstMidiParameterId)};
    return {};
}

v3_param_id idAtPosition(int position)
{
    if (position < kSoundParameters)
        return static_cast<v3_param_id>(position);
    if (position == kSoundParameters)
        return kProgramParameterId;
    return kFirstMidiParameterId + static_cast<v3_param_id>(position - kSoundParameters - 1);
}

bool describe(int position, v3_param_info& info)
{
    if (position < 0 || position >= kParameterCount)
        return false;
    info = {};
    if (position < kSoundParameters)
        describeSound(position, info);
    else if (position == kSoundParameters)
        describeProgram(info);
    else
        describeMidi(position - kSoundParameters - 1, info);
    return true;
}

int stepCount(int index) { return parameters::stepCount(infoOf(index)); }

double toNormalized(int index, float pluginValue)
{
    if (!isMenu(index))
        return pluginValue;
    const int last = menuEntries(index) - 1;
    const int entry = std::clamp(static_cast<int>(std::lround(pluginValue * 100.0f)), 0, last);
    return static_cast<double>(entry) / last;
}

float fromNormalized(int index, double normalized)
{
    const double v = unitRange(normalized);
    if (!isMenu(index))
        return static_cast<float>(v);
    const int last = menuEntries(index) - 1;
    // The synth compares menu values exactly with entry/100 in float.
    return static_cast<float>(std::lround(v * last)) / 100.0f;
}

double programToNormalized(int program)
{
    return static_cast<double>(std::clamp(program, 0, kProgramCount - 1)) / (kProgramCount - 1);
}

int programFromNormalized(double normalized)
{
    return static_cast<int>(std::lround(unitRange(normalized) * (kProgramCount - 1)));
}

v3_param_id midiParameterId(int channel, int controller)
{
    return kFirstMidiParameterId + static_cast<v3_param_id>(channel * kMidiControllersPerChannel + controller);
}

int midiMessageFor(int slot, double normalized, std::uint8_t bytes[3])
{
    const auto channel = static_cast<std::uint8_t>(slot / kMidiControllersPerChannel);
    const int controller = slot % kMidiControllersPerChannel;
    const double v = unitRange(normalized);
    if (controller == kPitchBend) {
        const long bend = std::lround(v * 16383.0);
        bytes[0] = static_cast<std::uint8_t>(0xE0 | channel);
        bytes[1] = static_cast<std::uint8_t>(bend & 0x7F);
        bytes[2] = static_cast<std::uint8_t>(bend >> 7);
        return 3;
    }
    const auto value = static_cast<std::uint8_t>(std::lround(v * 127.0));
    if (controller == kAfterTouch) {
        bytes[0] = static_cast<std::uint8_t>(0xD0 | channel);
        bytes[1] = value;
        bytes[2] = 0;
        return 2;
    }
    bytes[0] = static_cast<std::uint8_t>(0xB0 | channel);
    bytes[1] = static_cast<std::uint8_t>(controller);
    bytes[2] = value;
    return 3;
}

} // namespace vst3
