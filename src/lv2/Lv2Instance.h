#pragma once

#include "lv2/EditorLink.h"
#include "lv2/MidiEventList.h"
#include "lv2/PortLayout.h"
#include "lv2/Urids.h"
#include "vst2/kestu.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

// One Kestu.lv2 instance: owns one kestu and drives it through its own
// operations. Parameters are control ports, applied at the start of the block
// they change in; MIDI arrives as an atom sequence; the state is kestu's chunk.
class Lv2Instance {
public:
    // Null when the host lacks urid:map or the synth cannot be made.
    static Lv2Instance* create(double sampleRate, const LV2_Feature* const* features);
    ~Lv2Instance();

    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    void connectPort(std::uint32_t port, void* data);
    void activate();
    void run(std::uint32_t frames);
    void deactivate();

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    kestu& synth() { return *plugin; }
    // The port values the plug-in last took, for an editor that opens later.
    float lastPortValue(int parameter) const;

    // The open editor's user-interface object, told of edits and gestures
    // made on its own thread; the synth's calls from the audio thread (MIDI
    // learn) never reach it, so it cannot vanish under them.
    void attachUi(EditorLink* ui);
    void detachUi();

private:
    Lv2Instance(const LV2_URID_Map& map, double sampleRate);

    static vst::VstIntPtr VST_CALL hostCallback(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index,
                                               vst::VstIntPtr value, void* ptr, float opt);
    vst::VstIntPtr answerHost(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, float opt);
    void readOptions(const LV2_Feature* const* features);
    void applyPortChanges();
    // Hands the collected MIDI to the synth and renders frames [from, to)
    // of the block's two outputs.
    void renderStretch(float* const (&block)[2], std::uint32_t from, std::uint32_t to);

    Urids urids;
    double rate;
    std::unique_ptr<kestu> plugin;
    std::atomic<EditorLink*> attachedUi{nullptr};
    std::atomic<std::thread::id> uiThread{};

    const void* midiPort = nullptr;
    float* outputs[2] = {nullptr, nullptr};
    std::array<const float*, lv2port::parameterPortCount> controlPorts{};
    std::array<float, lv2port::parameterPortCount> portValues{};
    // After a restored state the ports the host sets next are taken as they
    // are: the state, not the ports saved beside it, says what plays.
    bool adoptPortsAsTheyAre = false;
    MidiEventList midi;
};
