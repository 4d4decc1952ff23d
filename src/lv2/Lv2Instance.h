#pragma once

#include "core/EventList.h"
#include "core/HostLink.h"
#include "core/Synth.h"
#include "lv2/EditorLink.h"
#include "lv2/PortLayout.h"
#include "lv2/Urids.h"

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

// One Kestu.lv2 instance: owns one synth and drives it through its own
// calls. Parameters are control ports, applied at the start of the block
// they change in; MIDI arrives as an atom sequence; the state is the synth's
// chunk.
class Lv2Instance : public core::HostLink {
public:
    // Null when the host lacks urid:map or the synth cannot be made.
    static Lv2Instance* create(double sampleRate, const LV2_Feature* const* features);
    ~Lv2Instance() override;

    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    void connectPort(std::uint32_t port, void* data);
    void activate();
    void run(std::uint32_t frames);
    void deactivate();

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    core::Synth& synth() { return *plugin; }
    // The port values the plug-in last took, for an editor that opens later.
    float lastPortValue(int parameter) const;

    // The open editor's user-interface object, told of edits and gestures
    // made on its own thread; the synth's calls from the audio thread (MIDI
    // learn) never reach it, so it cannot vanish under them.
    void attachUi(EditorLink* ui);
    void detachUi();

    // What the synth tells its host: only the open UI hears of it, and only
    // on its own thread.
    void gestureBegan(parameters::Id id) override;
    void parameterEdited(parameters::Id id, float value, core::Thread thread) override;
    void gestureEnded(parameters::Id id) override;
    bool resizeEditor(int width, int height) override;

private:
    Lv2Instance(const LV2_URID_Map& map, double sampleRate);

    void readOptions(const LV2_Feature* const* features);
    // The ports the host changed, as parameter events at the block's start.
    void gatherPortChanges();
    void gatherMidi(std::uint32_t frames);
    // The open UI, when called on its thread.
    EditorLink* uiHere() const;

    Urids urids;
    double rate;
    std::unique_ptr<core::Synth> plugin;
    std::atomic<EditorLink*> attachedUi{nullptr};
    std::atomic<std::thread::id> uiThread{};

    const void* midiPort = nullptr;
    float* outputs[2] = {nullptr, nullptr};
    std::array<const float*, lv2port::parameterPortCount> controlPorts{};
    std::array<float, lv2port::parameterPortCount> portValues{};
    // After a restored state the ports the host sets next are taken as they
    // are: the state, not the ports saved beside it, says what plays.
    bool adoptPortsAsTheyAre = false;
    core::EventList events;
};
