// The plug-in's life in a CLAP host and the synth's requests to its host.

#include "clap/ClapPlugin.h"

#include "clap/ClapExtensions.h"
#include "clap/ParameterMapping.h"
#include "plugin/EditorFactory.h"
#include "plugin/kestu.h"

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

ClapPlugin::ClapPlugin(const clap_host_t* host) : host(host)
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

ClapPlugin::~ClapPlugin()
{
    // A host may destroy the plug-in with its editor still open.
    guiDestroy();
    if (active)
        deactivate();
    if (synth != nullptr)
        synth->getAeffect()->user = nullptr;
}

ClapPlugin* ClapPlugin::from(const clap_plugin_t* plugin) { return static_cast<ClapPlugin*>(plugin->plugin_data); }

bool ClapPlugin::init()
{
    hostParams = hostExtension<clap_host_params_t>(host, CLAP_EXT_PARAMS);
    hostState = hostExtension<clap_host_state_t>(host, CLAP_EXT_STATE);
    hostGui = hostExtension<clap_host_gui_t>(host, CLAP_EXT_GUI);
    hostTimers = hostExtension<clap_host_timer_support_t>(host, CLAP_EXT_TIMER_SUPPORT);
    hostThreads = hostExtension<clap_host_thread_check_t>(host, CLAP_EXT_THREAD_CHECK);
    KESTU_CLAP_MAIN_THREAD();

    try {
        synth.reset(new (std::nothrow) kestu(&ClapPlugin::hostCallback));
    } catch (...) {
        // Nothing may escape into the host.
        synth.reset();
    }
    if (synth == nullptr)
        return false;
    synth->getAeffect()->user = this;
    try {
        attachEditor(*synth);
    } catch (...) {
        // Without an editor the host shows its own controls; the synth still plays.
    }
    // The idle timer waits for the editor: inside init the host has not yet
    // looked up the plug-in's extensions, so it knows of no on_timer to call.
    return true;
}

// The editor is idled from the host's timer, which lives as long as the editor.
void ClapPlugin::registerIdleTimer()
{
    if (!timerRegistered && hostTimers != nullptr && hostTimers->register_timer != nullptr)
        timerRegistered = hostTimers->register_timer(host, idlePeriodMs, &idleTimer);
}

void ClapPlugin::unregisterIdleTimer()
{
    if (timerRegistered && hostTimers->unregister_timer != nullptr)
        hostTimers->unregister_timer(host, idleTimer);
    timerRegistered = false;
    idleTimer = CLAP_INVALID_ID;
}

thread_local const ClapPlugin* ClapPlugin::callingPlugin = nullptr;
thread_local ClapPlugin::CallOnThisThread ClapPlugin::callingKind = ClapPlugin::CallOnThisThread::none;

ClapPlugin::HostCall::HostCall(const ClapPlugin& plugin, CallOnThisThread kind)
    : previousPlugin(callingPlugin), previousKind(callingKind)
{
    callingPlugin = &plugin;
    callingKind = kind;
}

ClapPlugin::HostCall::~HostCall()
{
    callingPlugin = previousPlugin;
    callingKind = previousKind;
}

ClapPlugin::CallOnThisThread ClapPlugin::callOnThisThread() const
{
    return callingPlugin == this ? callingKind : CallOnThisThread::none;
}

bool ClapPlugin::activate(double sampleRate, std::uint32_t, std::uint32_t maxFrames)
{
    KESTU_CLAP_MAIN_THREAD();
    if (!(sampleRate > 0.0) || maxFrames == 0)
        return false;
    // The synth renders any host block in chunks of at most this many frames.
    const std::uint32_t block = maxFrames < kestu::maximumEngineBlockSize ? maxFrames : kestu::maximumEngineBlockSize;
    synth->setSampleRate(static_cast<float>(sampleRate));
    synth->setBlockSize(static_cast<vst::VstInt32>(block));
    synth->resume();
    active = true;
    return true;
}

void ClapPlugin::deactivate()
{
    KESTU_CLAP_MAIN_THREAD();
    if (!active)
        return;
    synth->suspend();
    active = false;
}

bool ClapPlugin::startProcessing()
{
    KESTU_CLAP_AUDIO_THREAD();
    HostCall call(*this, CallOnThisThread::audioThread);
    synth->startProcess();
    return true;
}

void ClapPlugin::stopProcessing()
{
    KESTU_CLAP_AUDIO_THREAD();
    HostCall call(*this, CallOnThisThread::audioThread);
    synth->stopProcess();
}

void ClapPlugin::reset()
{
    KESTU_CLAP_AUDIO_THREAD();
    HostCall call(*this, CallOnThisThread::audioThread);
    synth->resetVoice();
}

const void* ClapPlugin::extension(const char* id) const { return clapExtension(id); }

void ClapPlugin::onMainThread()
{
    KESTU_CLAP_MAIN_THREAD();
    if (rescanWanted.exchange(false) && hostParams != nullptr)
        hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    if (stateChanged.exchange(false) && hostState != nullptr)
        hostState->mark_dirty(host);
    if (flushWanted.exchange(false) && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush(host);
}

void ClapPlugin::onTimer(clap_id timer)
{
    KESTU_CLAP_MAIN_THREAD();
    if (!timerRegistered || timer != idleTimer)
        return;
    synth->fxIdle();
    if (editorOpen)
        if (vst::AEffEditor* editor = synth->getEditor())
            editor->idle();
}

bool ClapPlugin::parameterValue(clap_id id, double& value)
{
    if (id >= clapparams::count)
        return false;
    value = clapparams::toPlain(id, synth->getParameter(static_cast<vst::VstInt32>(id)));
    return true;
}

bool ClapPlugin::isMainThread() const
{
    return hostThreads == nullptr || hostThreads->is_main_thread == nullptr || hostThreads->is_main_thread(host);
}

bool ClapPlugin::isAudioThread() const
{
    return hostThreads == nullptr || hostThreads->is_audio_thread == nullptr || hostThreads->is_audio_thread(host);
}

vst::VstIntPtr VST_CALL ClapPlugin::hostCallback(vst::AEffect* effect, vst::VstInt32 opcode, vst::VstInt32 index,
                                        vst::VstIntPtr value, void* ptr, float opt)
{
    // The synth's constructor asks before user is set: it gets the answers
    // of a host that wants nothing.
    auto* self = effect != nullptr ? static_cast<ClapPlugin*>(effect->user) : nullptr;
    if (self == nullptr)
        return opcode == vst::audioMasterVersion ? 2400 : 0;
    return self->answer(opcode, index, value, ptr, opt);
}

vst::VstIntPtr ClapPlugin::answer(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, const void* ptr,
                                  float opt)
{
    switch (opcode) {
    case vst::audioMasterVersion:
        return 2400;
    case vst::audioMasterAutomate:
        queueEdit(HostEditQueue::Kind::value, index, opt);
        return 1;
    case vst::audioMasterBeginEdit:
        queueEdit(HostEditQueue::Kind::begin, index, 0.0f);
        return 1;
    case vst::audioMasterEndEdit:
        queueEdit(HostEditQueue::Kind::end, index, 0.0f);
        return 1;
    case vst::audioMasterUpdateDisplay:
        // Programs, names or many values changed: the host reads the values
        // again and counts the session as changed, on its main thread.
        rescanWanted.store(true);
        stateChanged.store(true);
        host->request_callback(host);
        return 1;
    case vst::audioMasterNeedIdle:
        // MIDI program changes take effect in the block that holds them, as
        // in the other formats; the synth hands them to its audio thread safely.
        return 0;
    case vst::audioMasterWantMidi:
        return 1;
    case vst::audioMasterCanDo:
        // An open editor whose scale changes asks for the new size at once
        // when the host takes resize requests; otherwise at its next open.
        return ptr != nullptr && std::strcmp(static_cast<const char*>(ptr), "sizeWindow") == 0 && editorOpen &&
               hostGui != nullptr && hostGui->request_resize != nullptr;
    case vst::audioMasterSizeWindow:
        return hostGui != nullptr && hostGui->request_resize != nullptr &&
               hostGui->request_resize(host, static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(value));
    default:
        return 0;
    }
}

void ClapPlugin::queueEdit(HostEditQueue::Kind kind, vst::VstInt32 index, float value)
{
    if (index < 0 || static_cast<unsigned>(index) >= clapparams::count)
        return;
    edits.push({kind, static_cast<std::uint32_t>(index), value});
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

void ClapPlugin::sendEdits(const clap_output_events_t* out)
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
