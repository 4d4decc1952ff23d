#pragma once

#include "clap/HostEditQueue.h"
#include "core/EventList.h"
#include "core/HostLink.h"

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

namespace core {
class Synth;
}

extern const clap_plugin_descriptor_t kestuDescriptor;

// One CLAP plug-in: owns one synth and drives it through its own calls.
// CLAP's main thread is the synth's user-interface thread, CLAP's audio
// thread its audio thread. What the synth tells its host comes back here
// and leaves as CLAP calls and parameter events.
class ClapFace : public core::HostLink {
public:
    explicit ClapFace(const clap_host_t* host);
    ~ClapFace() override;

    ClapFace(const ClapFace&) = delete;
    ClapFace& operator=(const ClapFace&) = delete;

    const clap_plugin_t* clapPlugin() const { return &plugin; }
    static ClapFace* from(const clap_plugin_t* plugin);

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

    // What the synth tells its host.
    void gestureBegan(parameters::Id id) override;
    void parameterEdited(parameters::Id id, float value, core::Thread thread) override;
    void gestureEnded(parameters::Id id) override;
    void valuesChanged(core::Thread thread) override;
    bool canResizeEditor() override;
    bool resizeEditor(int width, int height) override;

private:
    void queueEdit(HostEditQueue::Kind kind, parameters::Id id, float value);
    void sendEdits(const clap_output_events_t* out);
    // The host's events as the synth's; in a flush (withNotes false) only
    // what needs no block: parameters and program changes.
    void gatherEvents(const clap_input_events_t* in, bool withNotes);
    void gatherEvent(const clap_event_header_t& header, bool withNotes);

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
        HostCall(const ClapFace& plugin, CallOnThisThread kind);
        ~HostCall();
        HostCall(const HostCall&) = delete;
        HostCall& operator=(const HostCall&) = delete;

    private:
        const ClapFace* previousPlugin;
        CallOnThisThread previousKind;
    };
    CallOnThisThread callOnThisThread() const;
    static thread_local const ClapFace* callingPlugin;
    static thread_local CallOnThisThread callingKind;

    clap_plugin_t plugin{};
    const clap_host_t* host;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_state_t* hostState = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_thread_check_t* hostThreads = nullptr;

    std::unique_ptr<core::Synth> synth;
    HostEditQueue edits;
    core::EventList events;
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
