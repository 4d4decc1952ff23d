// The plug-in's life in a CLAP host and the synth's requests to its host.

#include "clap/ClapFace.h"

#include "clap/ClapExtensions.h"
#include "clap/ParameterMapping.h"
#include "core/Synth.h"
#include "editor/EditorFactory.h"

#include <clap/ext/audio-ports.h>
#include <clap/ext/note-ports.h>

#include <cstring>
#include <new>

namespace {

// The editor wants about 30 idle calls a second, as VST 2.x hosts give it.
constexpr std::uint32_t idlePeriodMs = 33;

template <typename T>
const T* hostExtension(const clap_host_t* host, const char* id)
{
    return host->get_extension != nullptr ? static_cast<const T*>(host->get_extension(host, id)) : nullptr;
}

} // namespace

ClapFace::ClapFace(const clap_host_t* host) : host(host)
{
    plugin.desc = &kestuDescriptor;
    plugin.plugin_data = this;
    plugin.init = [](const clap_plugin_t* p) { return from(p)->init(); };
    plugin.destroy = [](const clap_plugin_t* p) { delete from(p); };
    plugin.activate = [](const clap_plugin_t* p, double rate, std::uint32_t minFrames, std::uint32_t maxFrames) {
        return from(p)->activate(rate, minFrames, maxFrames);
    };
    plugin.deactivate = [](const clap_plugin_t* p) { from(p)->deactivate(); };
    plugin.start_processing = [](const clap_plugin_t* p) { return from(p)->startProcessing(); };
    plugin.stop_processing = [](const clap_plugin_t* p) { from(p)->stopProcessing(); };
    plugin.reset = [](const clap_plugin_t* p) { from(p)->reset(); };
    plugin.process = [](const clap_plugin_t* p, const clap_process_t* process) {
        return process != nullptr ? from(p)->process(*process) : CLAP_PROCESS_ERROR;
    };
    plugin.get_extension = [](const clap_plugin_t* p, const char* id) { return from(p)->extension(id); };
    plugin.on_main_thread = [](const clap_plugin_t* p) { from(p)->onMainThread(); };
}

ClapFace::~ClapFace()
{
    // A host may destroy the plug-in with its editor still open.
    guiDestroy();
    if (active)
        deactivate();
}

ClapFace* ClapFace::from(const clap_plugin_t* plugin) { return static_cast<ClapFace*>(plugin->plugin_data); }

bool ClapFace::init()
{
    hostParams = hostExtension<clap_host_params_t>(host, CLAP_EXT_PARAMS);
    hostState = hostExtension<clap_host_state_t>(host, CLAP_EXT_STATE);
    hostGui = hostExtension<clap_host_gui_t>(host, CLAP_EXT_GUI);
    hostTimers = hostExtension<clap_host_timer_support_t>(host, CLAP_EXT_TIMER_SUPPORT);
    hostThreads = hostExtension<clap_host_thread_check_t>(host, CLAP_EXT_THREAD_CHECK);
    KESTU_CLAP_MAIN_THREAD();

    try {
        synth.reset(new (std::nothrow) core::Synth(*this));
    } catch (...) {
        // Nothing may escape into the host.
        synth.reset();
    }
    if (synth == nullptr)
        return false;
    attachEditor(*synth);
    // The idle timer waits for the editor: inside init the host has not yet
    // looked up the plug-in's extensions, so it knows of no on_timer to call.
    return true;
}

// The editor is idled from the host's timer, which lives as long as the editor.
void ClapFace::registerIdleTimer()
{
    if (!timerRegistered && hostTimers != nullptr && hostTimers->register_timer != nullptr)
        timerRegistered = hostTimers->register_timer(host, idlePeriodMs, &idleTimer);
}

void ClapFace::unregisterIdleTimer()
{
    if (timerRegistered && hostTimers->unregister_timer != nullptr)
        hostTimers->unregister_timer(host, idleTimer);
    timerRegistered = false;
    idleTimer = CLAP_INVALID_ID;
}

thread_local const ClapFace* ClapFace::callingPlugin = nullptr;
thread_local ClapFace::CallOnThisThread ClapFace::callingKind = ClapFace::CallOnThisThread::none;

ClapFace::HostCall::HostCall(const ClapFace& plugin, CallOnThisThread kind)
    : previousPlugin(callingPlugin), previousKind(callingKind)
{
    callingPlugin = &plugin;
    callingKind = kind;
}

ClapFace::HostCall::~HostCall()
{
    callingPlugin = previousPlugin;
    callingKind = previousKind;
}

ClapFace::CallOnThisThread ClapFace::callOnThisThread() const
{
    return callingPlugin == this ? callingKind : CallOnThisThread::none;
}

bool ClapFace::activate(double sampleRate, std::uint32_t, std::uint32_t maxFrames)
{
    KESTU_CLAP_MAIN_THREAD();
    if (!(sampleRate > 0.0) || maxFrames == 0)
        return false;
    // The synth renders any host block in chunks of at most this many frames.
    const std::uint32_t block = maxFrames < core::Synth::maximumBlockSize ? maxFrames : core::Synth::maximumBlockSize;
    synth->activate(sampleRate, static_cast<int>(block));
    active = true;
    return true;
}

void ClapFace::deactivate()
{
    KESTU_CLAP_MAIN_THREAD();
    if (!active)
        return;
    synth->deactivate();
    active = false;
}

bool ClapFace::startProcessing()
{
    KESTU_CLAP_AUDIO_THREAD();
    HostCall call(*this, CallOnThisThread::audioThread);
    synth->startProcessing();
    return true;
}

void ClapFace::stopProcessing()
{
    KESTU_CLAP_AUDIO_THREAD();
    HostCall call(*this, CallOnThisThread::audioThread);
    synth->stopProcessing();
}

void ClapFace::reset()
{
    KESTU_CLAP_AUDIO_THREAD();
    HostCall call(*this, CallOnThisThread::audioThread);
    synth->reset();
}

const void* ClapFace::extension(const char* id) const { return clapExtension(id); }

void ClapFace::onMainThread()
{
    KESTU_CLAP_MAIN_THREAD();
    if (rescanWanted.exchange(false) && hostParams != nullptr)
        hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    if (stateChanged.exchange(false) && hostState != nullptr)
        hostState->mark_dirty(host);
    if (flushWanted.exchange(false) && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush(host);
}

void ClapFace::onTimer(clap_id timer)
{
    KESTU_CLAP_MAIN_THREAD();
    if (!timerRegistered || timer != idleTimer)
        return;
    synth->idle();
    if (editorOpen)
        if (core::EditorView* editor = synth->editor())
            editor->idle();
}

bool ClapFace::parameterValue(clap_id id, double& value)
{
    if (id >= clapparams::count)
        return false;
    value = clapparams::toPlain(id, synth->parameter(static_cast<parameters::Id>(id)));
    return true;
}

bool ClapFace::isMainThread() const
{
    return hostThreads == nullptr || hostThreads->is_main_thread == nullptr || hostThreads->is_main_thread(host);
}

bool ClapFace::isAudioThread() const
{
    return hostThreads == nullptr || hostThreads->is_audio_thread == nullptr || hostThreads->is_audio_thread(host);
}

void ClapFace::gestureBegan(parameters::Id id)
{
    queueEdit(HostEditQueue::Kind::begin, id, 0.0f);
}

// From either thread: the queue hands it on in the next process or flush.
void ClapFace::parameterEdited(parameters::Id id, float value, core::Thread)
{
    queueEdit(HostEditQueue::Kind::value, id, value);
}

void ClapFace::gestureEnded(parameters::Id id)
{
    queueEdit(HostEditQueue::Kind::end, id, 0.0f);
}

// Programs, names or many values changed: the host reads the values again
// and counts the session as changed, on its main thread.
void ClapFace::valuesChanged(core::Thread)
{
    rescanWanted.store(true);
    stateChanged.store(true);
    host->request_callback(host);
}

// An open editor whose scale changes asks for the new size at once when the
// host takes resize requests; otherwise at its next open.
bool ClapFace::canResizeEditor()
{
    return editorOpen && hostGui != nullptr && hostGui->request_resize != nullptr;
}

bool ClapFace::resizeEditor(int width, int height)
{
    return hostGui != nullptr && hostGui->request_resize != nullptr &&
           hostGui->request_resize(host, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
}

void ClapFace::queueEdit(HostEditQueue::Kind kind, parameters::Id id, float value)
{
    if (static_cast<unsigned>(id) >= clapparams::count)
        return;
    edits.push({kind, static_cast<std::uint32_t>(id), value});
    // The host is asked for a flush, which a processing host answers with its
    // next block, unless this very process or flush hands the edit on. The
    // audio thread may not ask: its request goes by the main thread.
    switch (callOnThisThread()) {
    case CallOnThisThread::handsEditsOn:
        break;
    case CallOnThisThread::audioThread:
        flushWanted.store(true);
        host->request_callback(host);
        break;
    case CallOnThisThread::none:
        if (hostParams != nullptr && hostParams->request_flush != nullptr)
            hostParams->request_flush(host);
        break;
    }
}

void ClapFace::sendEdits(const clap_output_events_t* out)
{
    HostEditQueue::Edit edit;
    while (edits.pop(edit)) {
        if (out == nullptr || out->try_push == nullptr)
            continue;
        if (edit.kind == HostEditQueue::Kind::value) {
            clap_event_param_value_t event{};
            event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            event.param_id = edit.index;
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = clapparams::toPlain(edit.index, edit.value);
            out->try_push(out, &event.header);
        } else {
            clap_event_param_gesture_t event{};
            const std::uint16_t type =
                edit.kind == HostEditQueue::Kind::begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
            event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
            event.param_id = edit.index;
            out->try_push(out, &event.header);
        }
    }
}
