// The method tables through which hosts call the component: one per
// interface, each method finding the component from the face it came through.

#include "vst3/Vst3Face.h"

namespace vst3 {

namespace {

template <class Vtable>
Vst3Face& self(void* face)
{
    return ComFace<Vtable, Vst3Face>::of(face);
}

template <class Vtable>
v3_result V3_API query(void* face, const v3_tuid iid, void** object)
{
    return self<Vtable>(face).queryInterface(iid, object);
}
template <class Vtable>
std::uint32_t V3_API ref(void* face)
{
    return self<Vtable>(face).addRef();
}
template <class Vtable>
std::uint32_t V3_API unref(void* face)
{
    return self<Vtable>(face).release();
}
template <class Vtable>
v3_result V3_API initialize(void* face, v3_funknown** context)
{
    return self<Vtable>(face).initialize(context);
}
template <class Vtable>
v3_result V3_API terminate(void* face)
{
    return self<Vtable>(face).terminate();
}

template <class Vtable>
constexpr v3_funknown unknownOf{query<Vtable>, ref<Vtable>, unref<Vtable>};

// IComponent.
using C = v3_component_cpp;
v3_result V3_API getControllerClassId(void* f, v3_tuid id) { return self<C>(f).getControllerClassId(id); }
v3_result V3_API setIoMode(void* f, std::int32_t mode) { return self<C>(f).setIoMode(mode); }
std::int32_t V3_API getBusCount(void* f, std::int32_t type, std::int32_t direction)
{
    return self<C>(f).busCount(type, direction);
}
v3_result V3_API getBusInfo(void* f, std::int32_t type, std::int32_t direction, std::int32_t index, v3_bus_info* info)
{
    return self<C>(f).busInfo(type, direction, index, info);
}
v3_result V3_API getRoutingInfo(void*, v3_routing_info*, v3_routing_info*) { return V3_FALSE; }
v3_result V3_API activateBus(void* f, std::int32_t type, std::int32_t direction, std::int32_t index, v3_bool state)
{
    return self<C>(f).activateBus(type, direction, index, state);
}
v3_result V3_API setActive(void* f, v3_bool state) { return self<C>(f).setActive(state); }
v3_result V3_API setState(void* f, v3_bstream** stream) { return self<C>(f).setState(stream); }
v3_result V3_API getState(void* f, v3_bstream** stream) { return self<C>(f).getState(stream); }

// IAudioProcessor.
using P = v3_audio_processor_cpp;
v3_result V3_API setBusArrangements(void* f, v3_speaker_arrangement* inputs, std::int32_t inputCount,
                                    v3_speaker_arrangement* outputs, std::int32_t outputCount)
{
    return self<P>(f).setBusArrangements(inputs, inputCount, outputs, outputCount);
}
v3_result V3_API getBusArrangement(void* f, std::int32_t direction, std::int32_t index,
                                   v3_speaker_arrangement* arrangement)
{
    return self<P>(f).busArrangement(direction, index, arrangement);
}
v3_result V3_API canProcessSampleSize(void* f, std::int32_t size) { return self<P>(f).canProcessSampleSize(size); }
std::uint32_t V3_API getLatencySamples(void*) { return 0; }
v3_result V3_API setupProcessing(void* f, v3_process_setup* setup) { return self<P>(f).setupProcessing(setup); }
v3_result V3_API setProcessing(void* f, v3_bool state) { return self<P>(f).setProcessing(state); }
v3_result V3_API process(void* f, v3_process_data* data) { return self<P>(f).process(data); }
// An instrument: hosts keep calling it while it may sound.
std::uint32_t V3_API getTailSamples(void*) { return 0; }

// IEditController.
using E = v3_edit_controller_cpp;
v3_result V3_API setComponentState(void* f, v3_bstream** stream) { return self<E>(f).setComponentState(stream); }
// Everything the controller would keep is in the component's state.
v3_result V3_API setControllerState(void*, v3_bstream**) { return V3_OK; }
v3_result V3_API getControllerState(void*, v3_bstream**) { return V3_OK; }
std::int32_t V3_API getParameterCount(void* f) { return self<E>(f).parameterCount(); }
v3_result V3_API getParameterInfo(void* f, std::int32_t position, v3_param_info* info)
{
    return self<E>(f).parameterInfo(position, info);
}
v3_result V3_API getParameterStringForValue(void* f, v3_param_id id, double normalized, v3_str_128 text)
{
    return self<E>(f).stringForValue(id, normalized, text);
}
v3_result V3_API getParameterValueForString(void* f, v3_param_id id, std::int16_t* text, double* normalized)
{
    return self<E>(f).valueForString(id, text, normalized);
}
double V3_API normalisedParameterToPlain(void* f, v3_param_id id, double normalized)
{
    return self<E>(f).normalizedToPlain(id, normalized);
}
double V3_API plainParameterToNormalised(void* f, v3_param_id id, double plain)
{
    return self<E>(f).plainToNormalized(id, plain);
}
double V3_API getParameterNormalised(void* f, v3_param_id id) { return self<E>(f).normalizedValue(id); }
v3_result V3_API setParameterNormalised(void* f, v3_param_id id, double normalized)
{
    return self<E>(f).setNormalizedValue(id, normalized);
}
v3_result V3_API setComponentHandler(void* f, v3_component_handler** handler)
{
    return self<E>(f).setComponentHandler(handler);
}
v3_plugin_view** V3_API createView(void* f, const char* name) { return self<E>(f).createView(name); }

// IMidiMapping.
using M = v3_midi_mapping_cpp;
v3_result V3_API getMidiControllerAssignment(void* f, std::int32_t bus, std::int16_t channel, std::int16_t controller,
                                             v3_param_id* id)
{
    return self<M>(f).midiControllerAssignment(bus, channel, controller, id);
}

// IUnitInfo.
using U = v3_unit_information_cpp;
std::int32_t V3_API getUnitCount(void*) { return 1; }
v3_result V3_API getUnitInfo(void* f, std::int32_t index, v3_unit_info* info) { return self<U>(f).unitInfo(index, info); }
std::int32_t V3_API getProgramListCount(void*) { return 1; }
v3_result V3_API getProgramListInfo(void* f, std::int32_t index, v3_program_list_info* info)
{
    return self<U>(f).programListInfo(index, info);
}
v3_result V3_API getProgramName(void* f, std::int32_t listId, std::int32_t program, v3_str_128 name)
{
    return self<U>(f).programName(listId, program, name);
}
v3_result V3_API getProgramInfo(void*, std::int32_t, std::int32_t, const char*, v3_str_128) { return V3_FALSE; }
v3_result V3_API hasProgramPitchNames(void*, std::int32_t, std::int32_t) { return V3_FALSE; }
v3_result V3_API getProgramPitchName(void*, std::int32_t, std::int32_t, std::int16_t, v3_str_128) { return V3_FALSE; }
std::int32_t V3_API getSelectedUnit(void*) { return kRootUnitId; }
v3_result V3_API selectUnit(void*, std::int32_t unit) { return unit == kRootUnitId ? V3_OK : V3_FALSE; }
v3_result V3_API getUnitByBus(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t* unit)
{
    if (unit == nullptr)
        return V3_INVALID_ARG;
    *unit = kRootUnitId;
    return V3_OK;
}
// Programs come from the synth's own files and chunk, not from the host.
v3_result V3_API setUnitProgramData(void*, std::int32_t, std::int32_t, v3_bstream**) { return V3_FALSE; }

// IProcessContextRequirements: the synth reads nothing of the host's
// transport (no tempo, no position), so the host need fill in none of it.
using R = v3_process_context_requirements_cpp;
std::uint32_t V3_API getProcessContextRequirements(void*) { return 0; }

} // namespace

extern const v3_component_cpp componentVtable = {
    unknownOf<C>,
    {initialize<C>, terminate<C>},
    {getControllerClassId, setIoMode, getBusCount, getBusInfo, getRoutingInfo, activateBus, setActive, setState,
     getState},
};

extern const v3_audio_processor_cpp processorVtable = {
    unknownOf<P>,
    {setBusArrangements, getBusArrangement, canProcessSampleSize, getLatencySamples, setupProcessing, setProcessing,
     process, getTailSamples},
};

extern const v3_edit_controller_cpp controllerVtable = {
    unknownOf<E>,
    {initialize<E>, terminate<E>},
    {setComponentState, setControllerState, getControllerState, getParameterCount, getParameterInfo,
     getParameterStringForValue, getParameterValueForString, normalisedParameterToPlain, plainParameterToNormalised,
     getParameterNormalised, setParameterNormalised, setComponentHandler, createView},
};

extern const v3_midi_mapping_cpp midiMappingVtable = {
    unknownOf<M>,
    {getMidiControllerAssignment},
};

extern const v3_unit_information_cpp unitInfoVtable = {
    unknownOf<U>,
    {getUnitCount, getUnitInfo, getProgramListCount, getProgramListInfo, getProgramName, getProgramInfo,
     hasProgramPitchNames, getProgramPitchName, getSelectedUnit, selectUnit, getUnitByBus, setUnitProgramData},
};

extern const v3_process_context_requirements_cpp contextRequirementsVtable = {
    unknownOf<R>,
    {getProcessContextRequirements},
};

} // namespace vst3
