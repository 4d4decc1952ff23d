#include "vst3/Vst3Face.h"

#include "core/Synth.h"
#include "editor/EditorFactory.h"
#include "vst3/StreamIo.h"
#include "vst3/Utf16Text.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vst3 {

namespace {

// A state far beyond any chunk of ours is not read into memory at all.
constexpr std::size_t kLargestState = 16 * 1024 * 1024;

} // namespace

// The method tables, one per interface (ComponentVtables.cpp).
extern const v3_component_cpp componentVtable;
extern const v3_audio_processor_cpp processorVtable;
extern const v3_edit_controller_cpp controllerVtable;
extern const v3_midi_mapping_cpp midiMappingVtable;
extern const v3_unit_information_cpp unitInfoVtable;
extern const v3_process_context_requirements_cpp contextRequirementsVtable;

Vst3Face::Vst3Face()
    : componentFace{&componentVtable, this}, processorFace{&processorVtable, this},
      controllerFace{&controllerVtable, this}, midiMappingFace{&midiMappingVtable, this},
      unitInfoFace{&unitInfoVtable, this}, contextRequirementsFace{&contextRequirementsVtable, this}
{
    for (int slot = 0; slot < kMidiParameters; ++slot) {
        v3_param_info info{};
        describe(kSoundParameters + 1 + slot, info);
        midiValues_[static_cast<std::size_t>(slot)] = info.default_normalised_value;
    }
}

Vst3Face* Vst3Face::create()
{
    auto* component = new (std::nothrow) Vst3Face;
    if (component == nullptr)
        return nullptr;
    try {
        component->synth_.reset(new core::Synth(*component));
    } catch (...) {
        // Nothing may escape into the host.
        delete component;
        return nullptr;
    }
    attachEditor(*component->synth_);
    return component;
}

Vst3Face::~Vst3Face()
{
    // A host may let go without its last terminate (one initialise through
    // each face, or none at all): the host's objects go back all the same.
    initializeCount_ = std::min(initializeCount_, 1);
    terminate();
    setComponentHandler(nullptr);
}

std::uint32_t Vst3Face::release()
{
    const std::uint32_t left = refs_.release();
    if (left == 0)
        delete this;
    return left;
}

v3_result Vst3Face::queryInterface(const v3_tuid iid, void** object)
{
    if (object == nullptr)
        return V3_INVALID_ARG;
    void* face = nullptr;
    if (sameIid(iid, v3_funknown_iid) || sameIid(iid, v3_plugin_base_iid) || sameIid(iid, v3_component_iid))
        face = &componentFace;
    else if (sameIid(iid, v3_audio_processor_iid))
        face = &processorFace;
    else if (sameIid(iid, v3_edit_controller_iid))
        face = &controllerFace;
    else if (sameIid(iid, v3_midi_mapping_iid))
        face = &midiMappingFace;
    else if (sameIid(iid, v3_unit_information_iid))
        face = &unitInfoFace;
    else if (sameIid(iid, v3_process_context_requirements_iid))
        face = &contextRequirementsFace;
    *object = face;
    if (face == nullptr)
        return V3_NO_INTERFACE;
    addRef();
    return V3_OK;
}

// Hosts initialise a single-object plug-in once, some through each face;
// only the first call and the last terminate count.
v3_result Vst3Face::initialize(v3_funknown** context)
{
    if (initializeCount_++ > 0)
        return V3_OK;
    hostContext_ = context;
    if (hostContext_ != nullptr)
        v3_cpp_obj_ref(hostContext_);
    return V3_OK;
}

v3_result Vst3Face::terminate()
{
    if (initializeCount_ == 0 || --initializeCount_ > 0)
        return V3_OK;
    if (active_)
        setActive(false);
    setComponentHandler(nullptr);
    releaseInterface(hostContext_);
    hostContext_ = nullptr;
    return V3_OK;
}

// --- IComponent ---------------------------------------------------------

v3_result Vst3Face::getControllerClassId(v3_tuid classId)
{
    // The controller is this object: there is no class to create.
    if (classId != nullptr)
        std::memset(classId, 0, sizeof(v3_tuid));
    return V3_FALSE;
}

v3_result Vst3Face::setIoMode(std::int32_t) { return V3_OK; }

std::int32_t Vst3Face::busCount(std::int32_t mediaType, std::int32_t direction)
{
    if (mediaType == V3_AUDIO && direction == V3_OUTPUT)
        return 1;
    if (mediaType == V3_EVENT && direction == V3_INPUT)
        return 1;
    return 0;
}

v3_result Vst3Face::busInfo(std::int32_t mediaType, std::int32_t direction, std::int32_t index,
                                  v3_bus_info* info)
{
    if (info == nullptr || index != 0 || busCount(mediaType, direction) == 0)
        return V3_INVALID_ARG;
    *info = {};
    info->media_type = mediaType;
    info->direction = direction;
    info->bus_type = V3_MAIN;
    info->flags = V3_DEFAULT_ACTIVE;
    if (mediaType == V3_AUDIO) {
        info->channel_count = 2;
        toUtf16("Output", info->bus_name, 128);
    } else {
        info->channel_count = kMidiChannels;
        toUtf16("MIDI In", info->bus_name, 128);
    }
    return V3_OK;
}

v3_result Vst3Face::activateBus(std::int32_t mediaType, std::int32_t direction, std::int32_t index,
                                      v3_bool)
{
    return index == 0 && busCount(mediaType, direction) > 0 ? V3_OK : V3_INVALID_ARG;
}

v3_result Vst3Face::setActive(v3_bool state)
{
    if ((state != 0) == active_)
        return V3_OK;
    active_ = state != 0;
    if (active_)
        synth_->resume();
    else
        synth_->deactivate();
    return V3_OK;
}

v3_result Vst3Face::setState(v3_bstream** stream)
{
    std::vector<std::uint8_t> bytes;
    if (!readStream(stream, bytes, kLargestState) || bytes.empty())
        return V3_FALSE;
    if (!synth_->loadState(bytes.data(), bytes.size(), core::Synth::Scope::everything))
        return V3_FALSE;
    restartComponent(V3_RESTART_PARAM_VALUES_CHANGED);
    programNamesChanged();
    return V3_OK;
}

v3_result Vst3Face::getState(v3_bstream** stream)
{
    const std::vector<unsigned char> chunk = synth_->saveState(core::Synth::Scope::everything);
    if (chunk.empty())
        return V3_FALSE;
    return writeStream(stream, chunk.data(), chunk.size()) ? V3_OK : V3_FALSE;
}

bool Vst3Face::claimEditor(PluginView* view)
{
    if (view_ != nullptr && view_ != view)
        return false;
    view_ = view;
    return true;
}

void Vst3Face::releaseEditor(PluginView* view)
{
    if (view_ == view)
        view_ = nullptr;
}

} // namespace vst3
