#pragma once

#include "core/EventList.h"
#include "core/HostLink.h"
#include "core/Synth.h"
#include "lv2/EditorLink.h"
#include "lv2/ParameterMapping.h"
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
class Lv2Face : public core::HostLink {
public:
    // Null when the host lacks urid:map or the synth cannot be made.
    static Lv2Face* create(double sampleRate, const LV2_Feature* const* features);
    ~Lv2Face() override;

    Lv2Face(const Lv2Face&) = delete;
    Lv2Face& operator=(const Lv2Face&) = delete;

    void connectPort(std::uint32_t port, void* data);
    void activate();
    void run(std::uint32_t frames);
    void deactivate();

    LV2_State_Status save(LV2_State_Store_Function store, LV2_State_Handle handle);
    LV2_State_Status restore(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);

    core::Synth& synth() { return *plugin; }
    // The port values the plug-in last took, for an editor that opens later
    // on its own thread.
    float lastPortValue(int parameter) const;
    // The UI is about to write `value` to the parameter's port, a value the
    // synth plays already. Until the port holds it, the other values the
    // port takes are the host's late echoes of the UI's earlier writes
    // (Qtractor sends them back) and are not played, unless one stays put
    // for a while: then it is the host's own change. User-interface thread.
    void expectPortValue(int parameter, float value);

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

private:
    Lv2Face(const LV2_URID_Map& map, double sampleRate);

    void readOptions(const LV2_Feature* const* features);
    // The ports the host changed, as parameter events at the block's start.
    void gatherPortChanges(std::uint32_t frames);
    // Whether the port's new value is to be played, told an awaited value.
    bool takesPortValue(std::uint32_t slot, float value, bool changed, std::uint32_t frames);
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
    // Written by run(), read by a UI that opens meanwhile.
    std::array<std::atomic<float>, lv2port::parameterPortCount> portValues{};
    // Per port, the value the UI wrote last and is waiting for, with a
    // number that tells one expectation from the next; 0 when none.
    std::array<std::atomic<std::uint64_t>, lv2port::parameterPortCount> awaitedValues{};
    std::uint32_t expectations = 0; // user-interface thread
    // The audio thread's own view of each expectation: the one it last saw,
    // and how long the port has held a value other than it (none: not
    // moved since the expectation began).
    std::array<std::uint64_t, lv2port::parameterPortCount> awaitedSeen{};
    std::array<std::uint32_t, lv2port::parameterPortCount> framesOffAwaited{};
    // After a restored state the ports the host sets next are taken as they
    // are: the state, not the ports saved beside it, says what plays.
    bool adoptPortsAsTheyAre = false;
    core::EventList events;
};
