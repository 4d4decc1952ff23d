// The synth's requests to its host, answered in VST 3's terms: edits go to
// the host's component handler on the user-interface thread; what changes
// on the audio thread goes out as output parameter changes and is told to
// the host again from the next idle.

#include "vst3/KestuComponent.h"

#include "vst2/kestu.h"
#include "vst3/PluginView.h"

#include <cstring>

namespace vst3 {

vst::VstIntPtr VST_CALL componentHostCallback(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index,
                                              vst::VstIntPtr value, void* ptr, float opt)
{
    auto* component = effect != nullptr ? static_cast<KestuComponent*>(effect->user) : nullptr;
    if (component != nullptr)
        return component->hostRequest(opcode, index, value, ptr, opt);
    // The synth's constructor asks before its adapter is known.
    return opcode == vst::audioMasterVersion ? vst::kVstVersion : 0;
}

vst::VstIntPtr KestuComponent::hostRequest(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value,
                                           void* ptr, float opt)
{
    switch (opcode) {
    case vst::audioMasterVersion:
        return vst::kVstVersion;
    case vst::audioMasterWantMidi:
        return 1;
    case vst::audioMasterAutomate:
        if (index >= 0 && index < kSoundParameters) {
            if (onAudioThread())
                sendFromAudioThread(static_cast<v3_param_id>(index), toNormalized(index, opt));
            else
                performEdit(index, opt);
        }
        return 1;
    case vst::audioMasterBeginEdit:
        if (index >= 0 && index < kSoundParameters && !onAudioThread())
            beginEdit(index);
        return 1;
    case vst::audioMasterEndEdit:
        if (index >= 0 && index < kSoundParameters && !onAudioThread())
            endEdit(index);
        return 1;
    case vst::audioMasterUpdateDisplay:
        if (onAudioThread()) {
            // A MIDI program change: every value may be new.
            sendFromAudioThread(kProgramParameterId, programToNormalized(synth_->getProgram()));
            for (int i = 0; i < kSoundParameters; ++i)
                sendFromAudioThread(static_cast<v3_param_id>(i), toNormalized(i, synth_->getParameter(i)));
        } else {
            restartComponent(V3_RESTART_PARAM_VALUES_CHANGED);
            programNamesChanged();
        }
        return 1;
    case vst::audioMasterCanDo:
        // The one ability the synth asks about: resizing its window.
        return ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 && view_ != nullptr
                && !onAudioThread() && view_->canResizeWindow()
            ? 1
            : 0;
    case vst::audioMasterSizeWindow:
        if (view_ != nullptr && !onAudioThread())
            return view_->resizeTo(index, static_cast<int>(value)) ? 1 : 0;
        return 0;
    default:
        // No idle calls (VST 3 has none: program changes then apply at
        // once), no time info.
        return 0;
    }
}

void KestuComponent::performEdit(int index, float value)
{
    if (handler_ == nullptr)
        return;
    const auto id = static_cast<v3_param_id>(index);
    // VST 3 wants every edit inside a gesture; a lone one gets its own.
    const bool lone = !editing_[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
    if (lone)
        methods(handler_)->begin_edit(handler_, id);
    methods(handler_)->perform_edit(handler_, id, toNormalized(index, value));
    if (lone)
        methods(handler_)->end_edit(handler_, id);
}

void KestuComponent::beginEdit(int index)
{
    editing_[static_cast<std::size_t>(index)].store(true, std::memory_order_relaxed);
    if (handler_ != nullptr)
        methods(handler_)->begin_edit(handler_, static_cast<v3_param_id>(index));
}

void KestuComponent::endEdit(int index)
{
    if (handler_ != nullptr)
        methods(handler_)->end_edit(handler_, static_cast<v3_param_id>(index));
    editing_[static_cast<std::size_t>(index)].store(false, std::memory_order_relaxed);
}

void KestuComponent::restartComponent(std::int32_t flags)
{
    if (handler_ != nullptr)
        methods(handler_)->restart_component(handler_, flags);
}

void KestuComponent::programNamesChanged()
{
    if (handler_ == nullptr)
        return;
    UnitHandlerVtable** unitHandler = nullptr;
    if (v3_cpp_obj_query_interface(handler_, unitHandlerIid, &unitHandler) != V3_OK || unitHandler == nullptr)
        return;
    (*unitHandler)->handler.notifyProgramListChange(unitHandler, kProgramListId, kAllProgramInvalid);
    (*unitHandler)->unknown.unref(unitHandler);
}

void KestuComponent::idle()
{
    synth_->fxIdle();
    if (vst::AEffEditor* editor = synth_->getEditor())
        editor->idle();
    if (valuesChangedByAudio_.exchange(false, std::memory_order_relaxed))
        restartComponent(V3_RESTART_PARAM_VALUES_CHANGED);
}

} // namespace vst3
