// The edit controller's side of the component: parameters as hosts see
// them, their texts, the MIDI mapping, the program list and the view.

#include "vst3/Vst3Face.h"

#include "core/Synth.h"
#include "programs/ParameterDisplay.h"
#include "programs/ParameterText.h"
#include "vst3/PluginView.h"
#include "vst3/Utf16Text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vst3 {

// --- IEditController ----------------------------------------------------

v3_result Vst3Face::setComponentState(v3_bstream**)
{
    // The component's state was loaded into this very object a moment ago;
    // there is no separate controller to bring in step.
    return V3_OK;
}

v3_result Vst3Face::parameterInfo(std::int32_t position, v3_param_info* info)
{
    if (info == nullptr || !describe(position, *info))
        return V3_INVALID_ARG;
    return V3_OK;
}

v3_result Vst3Face::stringForValue(v3_param_id id, double normalized, v3_str_128 text)
{
    if (text == nullptr)
        return V3_INVALID_ARG;
    const ParameterRef ref = resolve(id);
    char shown[128] = {};
    switch (ref.role) {
    case ParameterRole::sound:
        parameters::displayOfValue(ref.index, fromNormalized(ref.index, normalized), shown);
        break;
    case ParameterRole::program:
        std::snprintf(shown, sizeof shown, "%s", synth_->programName(programFromNormalized(normalized)).c_str());
        break;
    case ParameterRole::midi: {
        std::uint8_t bytes[3];
        midiMessageFor(ref.index, normalized, bytes);
        const int value = (bytes[0] & 0xF0) == 0xE0 ? (bytes[2] << 7 | bytes[1]) - 8192
                          : (bytes[0] & 0xF0) == 0xD0 ? bytes[1]
                                                      : bytes[2];
        std::snprintf(shown, sizeof shown, "%d", value);
        break;
    }
    case ParameterRole::unknown:
        return V3_INVALID_ARG;
    }
    toUtf16(shown, text, 128);
    return V3_OK;
}

double Vst3Face::normalizedToPlain(v3_param_id id, double normalized)
{
    const ParameterRef ref = resolve(id);
    if (ref.role == ParameterRole::program)
        return programFromNormalized(normalized);
    return normalized;
}

double Vst3Face::plainToNormalized(v3_param_id id, double plain)
{
    const ParameterRef ref = resolve(id);
    if (ref.role == ParameterRole::program) {
        // Held to the list before it becomes a number: a host's NaN or 1e20
        // is no int, and a huge number is the last program, not the first.
        const double program = plain >= 0.0 ? std::min(plain, double(kProgramCount - 1)) : 0.0;
        return programToNormalized(static_cast<int>(program));
    }
    return plain;
}

double Vst3Face::normalizedValue(v3_param_id id)
{
    const ParameterRef ref = resolve(id);
    switch (ref.role) {
    case ParameterRole::sound:
        return toNormalized(ref.index, synth_->parameter(static_cast<parameters::Id>(ref.index)));
    case ParameterRole::program:
        return programToNormalized(synth_->currentProgram());
    case ParameterRole::midi:
        return midiValues_[static_cast<std::size_t>(ref.index)];
    case ParameterRole::unknown:
        break;
    }
    return 0.0;
}

v3_result Vst3Face::setNormalizedValue(v3_param_id id, double normalized)
{
    const ParameterRef ref = resolve(id);
    switch (ref.role) {
    case ParameterRole::sound:
        // While the processor runs, the host hands every change to it at its
        // sample; applying the controller's copy as well would apply it
        // early. While it is inactive nothing else would.
        if (!active_)
            synth_->setParameter(static_cast<parameters::Id>(ref.index), fromNormalized(ref.index, normalized));
        return V3_OK;
    case ParameterRole::program:
        if (!active_ && programFromNormalized(normalized) != synth_->currentProgram()) {
            synth_->selectProgram(programFromNormalized(normalized));
            restartComponent(V3_RESTART_PARAM_VALUES_CHANGED);
        }
        return V3_OK;
    case ParameterRole::midi:
        midiValues_[static_cast<std::size_t>(ref.index)] = unitRange(normalized);
        return V3_OK;
    case ParameterRole::unknown:
        break;
    }
    return V3_INVALID_ARG;
}

v3_result Vst3Face::setComponentHandler(v3_component_handler** handler)
{
    if (handler == handler_)
        return V3_OK;
    if (handler != nullptr)
        v3_cpp_obj_ref(handler);
    releaseInterface(handler_);
    handler_ = handler;
    return V3_OK;
}

v3_plugin_view** Vst3Face::createView(const char* name)
{
    if (name == nullptr || std::strcmp(name, "editor") != 0 || synth_->editor() == nullptr)
        return nullptr;
#ifndef _WIN32
    // An editor needs a display to show itself on.
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0')
        return nullptr;
#endif
    PluginView* view = PluginView::create(*this);
    return view != nullptr ? view->asInterface() : nullptr;
}

// --- IMidiMapping -------------------------------------------------------

v3_result Vst3Face::midiControllerAssignment(std::int32_t bus, std::int16_t channel,
                                                   std::int16_t controller, v3_param_id* id)
{
    if (id == nullptr || bus != 0 || channel < 0 || channel >= kMidiChannels || controller < 0
        || controller >= kMidiControllersPerChannel)
        return V3_FALSE;
    *id = midiParameterId(channel, controller);
    return V3_OK;
}

// --- IUnitInfo ----------------------------------------------------------

v3_result Vst3Face::unitInfo(std::int32_t index, v3_unit_info* info)
{
    if (info == nullptr || index != 0)
        return V3_INVALID_ARG;
    *info = {};
    info->id = kRootUnitId;
    info->parent_unit_id = kNoParentUnitId;
    toUtf16("Kestu", info->name, 128);
    info->program_list_id = kProgramListId;
    return V3_OK;
}

v3_result Vst3Face::programListInfo(std::int32_t index, v3_program_list_info* info)
{
    if (info == nullptr || index != 0)
        return V3_INVALID_ARG;
    *info = {};
    info->id = kProgramListId;
    toUtf16("Programs", info->name, 128);
    info->programCount = kProgramCount;
    return V3_OK;
}

v3_result Vst3Face::programName(std::int32_t listId, std::int32_t program, v3_str_128 name)
{
    if (name == nullptr || listId != kProgramListId || program < 0 || program >= kProgramCount)
        return V3_INVALID_ARG;
    toUtf16(synth_->programName(program).c_str(), name, 128);
    return V3_OK;
}

v3_result Vst3Face::valueForString(v3_param_id id, const std::int16_t* text, double* normalized)
{
    if (text == nullptr || normalized == nullptr)
        return V3_INVALID_ARG;
    const std::string typed = fromUtf16(text, 128);
    const ParameterRef ref = resolve(id);
    switch (ref.role) {
    case ParameterRole::sound: {
        float value = 0.0f;
        if (!parameters::valueFromDisplay(ref.index, typed.c_str(), value))
            return V3_FALSE;
        *normalized = toNormalized(ref.index, value);
        return V3_OK;
    }
    case ParameterRole::program:
        for (int program = 0; program < kProgramCount; ++program) {
            if (typed == synth_->programName(program)) {
                *normalized = programToNormalized(program);
                return V3_OK;
            }
        }
        return V3_FALSE;
    case ParameterRole::midi: {
        char* end = nullptr;
        const long value = std::strtol(typed.c_str(), &end, 10);
        if (end == typed.c_str())
            return V3_FALSE;
        const bool bend = ref.index % kMidiControllersPerChannel == kPitchBend;
        // Held to the range first: a typed number may be as large as a long.
        *normalized = bend ? (std::clamp(value, -8192L, 8191L) + 8192) / 16383.0 : std::clamp(value, 0L, 127L) / 127.0;
        return V3_OK;
    }
    case ParameterRole::unknown:
        break;
    }
    return V3_INVALID_ARG;
}

} // namespace vst3
