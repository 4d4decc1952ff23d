#pragma once

#include "core/EventList.h"
#include "core/HostLink.h"
#include "vst3/ComFace.h"
#include "vst3/ParameterMapping.h"
#include "vst3/Vst3Interfaces.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace core {
class Synth;
}

namespace vst3 {

class PluginView;

// Kestu as one VST 3 object: component, audio processor and edit
// controller at once, with the MIDI mapping and the program list beside
// them. It owns one synth and drives it through the synth's own calls.
//
// One object rather than a processor and a controller joined by messages:
// the synth keeps its sound, its programs and its editor in one object,
// and the editor talks to that synth directly. Two objects would need two
// synths kept in step (every edit, program change, file load and MIDI-learn
// binding mirrored through messages) for no gain, since nothing of ours
// runs the processor apart from its controller. Hosts ask a component for
// its controller first, so they find it here.
class Vst3Face : public core::HostLink {
public:
    // Nullptr when the synth cannot be made.
    static Vst3Face* create();

    v3_result queryInterface(const v3_tuid iid, void** object);
    std::uint32_t addRef() { return refs_.add(); }
    std::uint32_t release();

    // IPluginBase, shared by the component and the controller faces.
    v3_result initialize(v3_funknown** context);
    v3_result terminate();

    // IComponent.
    v3_result getControllerClassId(v3_tuid classId);
    v3_result setIoMode(std::int32_t mode);
    std::int32_t busCount(std::int32_t mediaType, std::int32_t direction);
    v3_result busInfo(std::int32_t mediaType, std::int32_t direction, std::int32_t index, v3_bus_info* info);
    v3_result activateBus(std::int32_t mediaType, std::int32_t direction, std::int32_t index, v3_bool state);
    v3_result setActive(v3_bool state);
    v3_result setState(v3_bstream** stream);
    v3_result getState(v3_bstream** stream);

    // IAudioProcessor.
    v3_result setBusArrangements(v3_speaker_arrangement* inputs, std::int32_t inputCount,
                                 v3_speaker_arrangement* outputs, std::int32_t outputCount);
    v3_result busArrangement(std::int32_t direction, std::int32_t index, v3_speaker_arrangement* arrangement);
    v3_result canProcessSampleSize(std::int32_t size);
    v3_result setupProcessing(v3_process_setup* setup);
    v3_result setProcessing(v3_bool state);
    v3_result process(v3_process_data* data);

    // IEditController.
    v3_result setComponentState(v3_bstream** stream);
    std::int32_t parameterCount() const { return kParameterCount; }
    v3_result parameterInfo(std::int32_t position, v3_param_info* info);
    v3_result stringForValue(v3_param_id id, double normalized, v3_str_128 text);
    v3_result valueForString(v3_param_id id, const std::int16_t* text, double* normalized);
    double normalizedToPlain(v3_param_id id, double normalized);
    double plainToNormalized(v3_param_id id, double plain);
    double normalizedValue(v3_param_id id);
    v3_result setNormalizedValue(v3_param_id id, double normalized);
    v3_result setComponentHandler(v3_component_handler** handler);
    v3_plugin_view** createView(const char* name);

    // IMidiMapping.
    v3_result midiControllerAssignment(std::int32_t bus, std::int16_t channel, std::int16_t controller,
                                       v3_param_id* id);

    // IUnitInfo.
    v3_result unitInfo(std::int32_t index, v3_unit_info* info);
    v3_result programListInfo(std::int32_t index, v3_program_list_info* info);
    v3_result programName(std::int32_t listId, std::int32_t program, v3_str_128 name);

    // What the synth tells its host.
    void gestureBegan(parameters::Id id) override;
    void parameterEdited(parameters::Id id, float value, core::Thread thread) override;
    void gestureEnded(parameters::Id id) override;
    void valuesChanged(core::Thread thread) override;
    void programListChanged() override;
    bool canResizeEditor() override;
    bool resizeEditor(int width, int height) override;

    // For the view: the synth, its idle on the user-interface thread, and
    // whether a view holds the editor open.
    core::Synth& synth() { return *synth_; }
    void idle();
    bool claimEditor(PluginView* view);
    void releaseEditor(PluginView* view);

private:
    Vst3Face();
    ~Vst3Face() override;

    // The audio thread's side of process(): the host's changes and events as
    // the synth's, parameter points ahead of the MIDI at their frame.
    void gatherParameterChanges(v3_param_changes** changes, std::int32_t frames);
    void gatherEvents(v3_event_list** events, std::int32_t frames);
    bool onAudioThread() const;
    void sendFromAudioThread(v3_param_id id, double normalized);

    // The user-interface thread's side of the synth's requests.
    void performEdit(int index, float value);
    void beginEdit(int index);
    void endEdit(int index);
    void restartComponent(std::int32_t flags);
    void programNamesChanged();

    RefCount refs_;
    std::unique_ptr<core::Synth> synth_;
    v3_funknown** hostContext_ = nullptr;
    v3_component_handler** handler_ = nullptr;
    int initializeCount_ = 0;
    bool active_ = false;
    PluginView* view_ = nullptr;

    core::EventList events_;
    // The MIDI the block's parameter changes stand for (programs, MIDI
    // stand-ins), after its points in the list.
    core::EventList parameterMidi_;
    // The longest block the host announced; 0 before its set-up.
    std::int32_t maxBlockSize_ = 0;
    // Set while process() runs, for the synth's news from the audio thread.
    v3_param_changes** outputChanges_ = nullptr;
    // Values changed on the audio thread that the host should read again;
    // the user-interface thread's idle tells it.
    std::atomic<bool> valuesChangedByAudio_{false};

    // Every MIDI stand-in's value as the host set it on the controller
    // (setParamNormalized), to the last bit, so a host reading it back finds
    // no change it did not make; what reaches the processor leaves it
    // alone. The controller's thread alone touches it.
    std::array<double, kMidiParameters> midiValues_{};
    // Parameters the user is dragging in the editor: the host's echoes of
    // our own edits are not applied again while the drag lasts.
    std::array<std::atomic<bool>, kSoundParameters> editing_{};

public:
    ComFace<v3_component_cpp, Vst3Face> componentFace;
    ComFace<v3_audio_processor_cpp, Vst3Face> processorFace;
    ComFace<v3_edit_controller_cpp, Vst3Face> controllerFace;
    ComFace<v3_midi_mapping_cpp, Vst3Face> midiMappingFace;
    ComFace<v3_unit_information_cpp, Vst3Face> unitInfoFace;
    ComFace<v3_process_context_requirements_cpp, Vst3Face> contextRequirementsFace;
};

} // namespace vst3
