#pragma once

#include "clap/HostEditQueue.h"
#include "clap/MidiEventBlock.h"
#include "vst/Vst2Abi.h"

#include <clap/events.h>
#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>
#include <clap/host.h>
#include <clap/plugin.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class kestu;

extern const clap_plugin_descriptor_t kestuDescriptor;

// One CLAP plug-in: owns one synth and drives it through its own operations.
// CLAP's main thread is the synth's user-interface thread, CLAP's audio
// thread its audio thread. The synth's requests to its host come back here
// and leave as CLAP calls and parameter events.
class ClapPlugin {
public:
    explicit ClapPlugin(const clap_host_t* host);
    ~ClapPlugin();

    ClapPlugin(const ClapPlugin&) = delete;
    ClapPlugin& operator=(const ClapPlugin&) = delete;

    const clap_plugin_t* clapPlugin() const { return &plugin; }
    static ClapPlugin* from(const clap_plugin_t* plugin);

    // clap_plugin
    bool init();
    bool activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    void reset();
    clap_process_status process(const clap_process_t& process);
    const void* extension(const char* id) const;
    void onMainThread();

    // params
    bool parameterValue(clap_id id, double& value);
    void flush(const clap_input_events_t* in, const clap_output_events_t* out);

    // state
    bool save(const clap_ostream_t* stream);
    bool load(const clap_istream_t* stream);

    // gui
    bool guiApiSupported(const char* api, bool floating) const;
    bool guiCreate(const char* api, bool floating);
    void guiDestroy();
    bool guiSetScale(double scale);
    bool guiSize(std::uint32_t& width, std::uint32_t& height);
    bool guiSetParent(const clap_window_t* window);
    bool guiShow();
    bool guiHide();

    // timer-support
    void onTimer(clap_id timer);

private:
    static vst::VstIntPtr VST_CALL hostCallback(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index,
                                       vst::VstIntPtr value, void* ptr, float opt);
    vst::VstIntPtr answer(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, const void* ptr, float opt);

    void queueEdit(HostEditQueue::Kind kind, vst::VstInt32 index, float value);
    void sendEdits(const clap_output_events_t* out);
    // Applies the host's events in frame order, rendering the block into
    // outputs between them (without outputs, as in flush, nothing renders).
    void applyEvents(const clap_input_events_t* in, float** outputs, std::uint32_t frames);
    void render(float** outputs, std::uint32_t from, std::uint32_t to);
    void addMidi(std::uint32_t delta, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    // delta: the event's frame inside the stretch not yet rendered.
    void applyEvent(const clap_event_header_t& header, std::uint32_t delta);

    bool isMainThread() const;
    bool isAudioThread() const;
    void closeEditorWindow();
    void registerIdleTimer();
    void unregisterIdleTimer();

    // What the host is doing with this plug-in on the calling thread: an
    // edit made inside process or flush leaves with that call; one made
    // inside another audio-thread call cannot ask for a flush from there.
    enum class CallOnThisThread : std::uint8_t { none, audioThread, handsEditsOn };
    class HostCall {
    public:
        HostCall(const ClapPlugin& plugin, CallOnThisThread kind);
        ~HostCall();
        HostCall(const HostCall&) = delete;
        HostCall& operator=(const HostCall&) = delete;

    private:
        const ClapPlugin* previousPlugin;
        CallOnThisThread previousKind;
    };
    CallOnThisThread callOnThisThread() const;
    static thread_local const ClapPlugin* callingPlugin;
    static thread_local CallOnThisThread callingKind;

    clap_plugin_t plugin{};
    const clap_host_t* host;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_thread_check_t* hostThreads = nullptr;

    std::unique_ptr<kestu> synth;
    HostEditQueue edits;
    MidiEventBlock midi;
    std::vector<char> loadedState;

    bool active = false;
    bool guiCreated = false;
    bool editorOpen = false;
    bool timerRegistered = false;
    clap_id idleTimer = CLAP_INVALID_ID;

    // Raised on any thread, acted on in onMainThread.
    std::atomic<bool> rescanWanted{false};
    std::atomic<bool> stateChanged{false};
    std::atomic<bool> flushWanted{false};
};

// Asserts a CLAP thread rule in debug builds, where the host can tell.
#ifdef NDEBUG
#define KESTU_CLAP_MAIN_THREAD() ((void)0)
#define KESTU_CLAP_AUDIO_THREAD() ((void)0)
#else
#include <cassert>
#define KESTU_CLAP_MAIN_THREAD() assert(isMainThread())
#define KESTU_CLAP_AUDIO_THREAD() assert(isAudioThread())
#endif
