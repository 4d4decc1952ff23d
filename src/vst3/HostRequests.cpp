// What the synth tells its host, in VST 3's terms: edits go to the host's
// component handler on the user-interface thread; what changes on the audio
// thread goes out as output parameter changes and is told to the host again
// from the next idle.

#include "vst3/Vst3Face.h"

#include "core/Synth.h"
#include "vst3/PluginView.h"

namespace vst3 {

bool Vst3Face::onAudioThread() const
{
    return synth_ != nullptr && synth_->callingThread() == core::Thread::audio;
}

void Vst3Face::parameterEdited(parameters::Id id, float value, core::Thread thread)
{
    if (id >= kSoundParameters)
        return;
    if (thread == core::Thread::audio)
        sendFromAudioThread(static_cast<v3_param_id>(id), toNormalized(id, value));
    else
        performEdit(id, value);
}

void Vst3Face::gestureBegan(parameters::Id id)
{
    if (id < kSoundParameters && !onAudioThread())
        beginEdit(id);
}

void Vst3Face::gestureEnded(parameters::Id id)
{
    if (id < kSoundParameters && !onAudioThread())
        endEdit(id);
}

void Vst3Face::valuesChanged(core::Thread thread)
{
    if (thread == core::Thread::audio) {
        // A MIDI program change: every value may be new.
        sendFromAudioThread(kProgramParameterId, programToNormalized(synth_->currentProgram()));
        for (int i = 0; i < kSoundParameters; ++i)
            sendFromAudioThread(static_cast<v3_param_id>(i),
                                toNormalized(i, synth_->parameter(static_cast<parameters::Id>(i))));
    } else {
        restartComponent(V3_RESTART_PARAM_VALUES_CHANGED);
        programNamesChanged();
    }
}

void Vst3Face::programListChanged()
{
    programNamesChanged();
}

// The one ability the synth asks about: resizing its window.
bool Vst3Face::canResizeEditor()
{
    return view_ != nullptr && !onAudioThread() && view_->canResizeWindow();
}

bool Vst3Face::resizeEditor(int width, int height)
{
    return view_ != nullptr && !onAudioThread() && view_->resizeTo(width, height);
}

void Vst3Face::performEdit(int index, float value)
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

void Vst3Face::beginEdit(int index)
{
    editing_[static_cast<std::size_t>(index)].store(true, std::memory_order_relaxed);
    if (handler_ != nullptr)
        methods(handler_)->begin_edit(handler_, static_cast<v3_param_id>(index));
}

void Vst3Face::endEdit(int index)
{
    if (handler_ != nullptr)
        methods(handler_)->end_edit(handler_, static_cast<v3_param_id>(index));
    editing_[static_cast<std::size_t>(index)].store(false, std::memory_order_relaxed);
}

void Vst3Face::restartComponent(std::int32_t flags)
{
    if (handler_ != nullptr)
        methods(handler_)->restart_component(handler_, flags);
}

void Vst3Face::programNamesChanged()
{
    if (handler_ == nullptr)
        return;
    UnitHandlerVtable** unitHandler = nullptr;
    if (v3_cpp_obj_query_interface(handler_, unitHandlerIid, &unitHandler) != V3_OK || unitHandler == nullptr)
        return;
    (*unitHandler)->handler.notifyProgramListChange(unitHandler, kProgramListId, kAllProgramInvalid);
    (*unitHandler)->unknown.unref(unitHandler);
}

void Vst3Face::idle()
{
    synth_->idle();
    if (core::EditorView* editor = synth_->editor())
        editor->idle();
    if (valuesChangedByAudio_.exchange(false, std::memory_order_relaxed))
        restartComponent(V3_RESTART_PARAM_VALUES_CHANGED);
}

} // namespace vst3
