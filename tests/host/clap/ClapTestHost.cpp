#include "ClapTestHost.h"

#include <clap/ext/gui.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/ext/thread-check.h>
#include <clap/ext/timer-support.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace claptest {

std::string builtLibrary(const char* path)
{
#ifdef _WIN32
    char own[2048] = {};
    GetModuleFileNameA(nullptr, own, sizeof own);
    const std::string program(own);
    return program.substr(0, program.find_last_of('\\') + 1) + path;
#else
    return path;
#endif
}

ClapLibrary::ClapLibrary(const std::string& path)
{
#ifdef _WIN32
    handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        problem = "cannot load " + path;
        return;
    }
    entry = reinterpret_cast<const clap_plugin_entry_t*>(GetProcAddress(static_cast<HMODULE>(handle), "clap_entry"));
#else
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        problem = dlerror();
        return;
    }
    entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
#endif
    if (entry == nullptr) {
        problem = "no clap_entry";
        return;
    }
    if (!entry->init(path.c_str())) {
        problem = "clap_entry.init refused";
        entry = nullptr;
        return;
    }
    factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (factory == nullptr)
        problem = "no plug-in factory";
}

ClapLibrary::~ClapLibrary()
{
    if (entry != nullptr)
        entry->deinit();
#ifdef _WIN32
    if (handle != nullptr)
        FreeLibrary(static_cast<HMODULE>(handle));
#else
    if (handle != nullptr)
        dlclose(handle);
#endif
}

namespace {

template <typename Event>
std::vector<unsigned char> bytesOf(const Event& event)
{
    std::vector<unsigned char> bytes(sizeof event);
    std::memcpy(bytes.data(), &event, sizeof event);
    return bytes;
}

clap_event_header_t header(std::uint32_t size, std::uint32_t time, std::uint16_t type)
{
    return {size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
}

} // namespace

void EventList::note(std::uint16_t type, std::uint32_t time, int key, double velocity, int channel)
{
    clap_event_note_t event{};
    event.header = header(sizeof event, time, type);
    event.note_id = -1;
    event.port_index = 0;
    event.channel = static_cast<std::int16_t>(channel);
    event.key = static_cast<std::int16_t>(key);
    event.velocity = velocity;
    storage.push_back(bytesOf(event));
}

void EventList::midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    clap_event_midi_t event{};
    event.header = header(sizeof event, time, CLAP_EVENT_MIDI);
    event.port_index = 0;
    event.data[0] = status;
    event.data[1] = data1;
    event.data[2] = data2;
    storage.push_back(bytesOf(event));
}

void EventList::parameter(std::uint32_t time, clap_id id, double value)
{
    clap_event_param_value_t event{};
    event.header = header(sizeof event, time, CLAP_EVENT_PARAM_VALUE);
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    storage.push_back(bytesOf(event));
}

const clap_input_events_t* EventList::input()
{
    list.ctx = this;
    list.size = [](const clap_input_events_t* l) {
        return static_cast<std::uint32_t>(static_cast<EventList*>(l->ctx)->storage.size());
    };
    list.get = [](const clap_input_events_t* l, std::uint32_t index) -> const clap_event_header_t* {
        auto& storage = static_cast<EventList*>(l->ctx)->storage;
        return index < storage.size() ? reinterpret_cast<const clap_event_header_t*>(storage[index].data()) : nullptr;
    };
    return &list;
}

namespace {

EventList emptyEvents;

// The CLAP thread a call plays, per thread: a single-threaded test plays
// both roles in turn, a threaded one gives each thread its own.
enum class Role { main, audio };
thread_local Role currentRole = Role::main;

class Playing {
public:
    explicit Playing(Role role) : previous(currentRole) { currentRole = role; }
    ~Playing() { currentRole = previous; }
    Playing(const Playing&) = delete;
    Playing& operator=(const Playing&) = delete;

private:
    Role previous;
};

struct OutputList {
    clap_output_events_t list{};
    explicit OutputList(std::vector<OutputEvent>& into)
    {
        list.ctx = &into;
        list.try_push = [](const clap_output_events_t* l, const clap_event_header_t* event) {
            auto& into = *static_cast<std::vector<OutputEvent>*>(l->ctx);
            if (event->type == CLAP_EVENT_PARAM_VALUE) {
                const auto* value = reinterpret_cast<const clap_event_param_value_t*>(event);
                into.push_back({event->type, value->param_id, value->value});
            } else if (event->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || event->type == CLAP_EVENT_PARAM_GESTURE_END) {
                const auto* gesture = reinterpret_cast<const clap_event_param_gesture_t*>(event);
                into.push_back({event->type, gesture->param_id, 0.0});
            }
            return true;
        };
    }
};

} // namespace

HostedPlugin::HostedPlugin(const ClapLibrary& library, const char* id)
{
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "kestu clap test host";
    host.vendor = "kestu tests";
    host.url = "";
    host.version = "1";
    host.get_extension = &HostedPlugin::hostExtension;
    host.request_restart = [](const clap_host_t*) {};
    host.request_process = [](const clap_host_t*) {};
    host.request_callback = [](const clap_host_t* h) {
        of(h).callbackRequests++;
        of(h).callbackPending = true;
    };
    if (!library.ok())
        return;
    plugin = library.factory->create_plugin(library.factory, &host, id);
    if (plugin == nullptr)
        return;
    initialising = true;
    const bool initialised = plugin->init(plugin);
    initialising = false;
    if (!initialised) {
        plugin->destroy(plugin);
        plugin = nullptr;
    }
}

HostedPlugin::~HostedPlugin()
{
    if (plugin != nullptr) {
        deactivate();
        plugin->destroy(plugin);
        if (!timers.empty())
            misbehaving.push_back("a timer still registered after destroy");
    }
    for (const std::string& problem : misbehaviour())
        ADD_FAILURE() << problem;
}

std::vector<std::string> HostedPlugin::misbehaviour()
{
    std::lock_guard<std::mutex> hold(misbehaviourLock);
    return misbehaving;
}

// The thread marks of the CLAP headers, checked as a strict host checks them.
void HostedPlugin::check(const char* function, Rule rule)
{
    const char* problem = nullptr;
    if (rule == Rule::mainThread && currentRole != Role::main)
        problem = " called off the main thread (it is [main-thread])";
    else if (rule == Rule::notAudioThread && currentRole == Role::audio)
        problem = " called from the audio thread (it is [thread-safe,!audio-thread])";
    else if (rule == Rule::afterInit && initialising)
        problem = " called inside init, before the host has looked up the plug-in's extensions";
    if (problem == nullptr)
        return;
    std::lock_guard<std::mutex> hold(misbehaviourLock);
    misbehaving.push_back(std::string(function) + problem);
}

const void* HostedPlugin::hostExtension(const clap_host_t*, const char* id)
{
    static const clap_host_params_t params{
        [](const clap_host_t* h, clap_param_rescan_flags) {
            of(h).check("clap_host_params.rescan", Rule::mainThread);
            of(h).check("clap_host_params.rescan", Rule::afterInit);
            of(h).rescans++;
        },
        [](const clap_host_t* h, clap_id, clap_param_clear_flags) {
            of(h).check("clap_host_params.clear", Rule::mainThread);
        },
        [](const clap_host_t* h) {
            of(h).check("clap_host_params.request_flush", Rule::notAudioThread);
            of(h).flushRequests++;
        },
    };
    static const clap_host_state_t state{[](const clap_host_t* h) {
        of(h).check("clap_host_state.mark_dirty", Rule::mainThread);
        of(h).check("clap_host_state.mark_dirty", Rule::afterInit);
        of(h).dirtyMarks++;
    }};
    static const clap_host_timer_support_t timers{
        [](const clap_host_t* h, std::uint32_t period, clap_id* timer) {
            of(h).check("clap_host_timer_support.register_timer", Rule::mainThread);
            of(h).check("clap_host_timer_support.register_timer", Rule::afterInit);
            *timer = of(h).nextTimer++;
            of(h).timers.push_back({*timer, period});
            return true;
        },
        [](const clap_host_t* h, clap_id timer) {
            of(h).check("clap_host_timer_support.unregister_timer", Rule::mainThread);
            auto& list = of(h).timers;
            for (auto i = list.begin(); i != list.end(); ++i)
                if (i->id == timer) {
                    list.erase(i);
                    return true;
                }
            std::lock_guard<std::mutex> hold(of(h).misbehaviourLock);
            of(h).misbehaving.push_back("clap_host_timer_support.unregister_timer of a timer never registered");
            return false;
        },
    };
    static const clap_host_gui_t gui{
        [](const clap_host_t*) {},
        [](const clap_host_t* h, std::uint32_t width, std::uint32_t height) {
            of(h).resizeRequests.push_back({width, height});
            return true;
        },
        [](const clap_host_t*) { return false; },
        [](const clap_host_t*) { return false; },
        [](const clap_host_t*, bool) {},
    };
    static const clap_host_thread_check_t threads{
        [](const clap_host_t*) { return currentRole == Role::main; },
        [](const clap_host_t* h) { return currentRole == Role::audio || !of(h).active; },
    };
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0)
        return &params;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0)
        return &state;
    if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return &timers;
    if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0)
        return &threads;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0)
        return &gui;
    return nullptr;
}

bool HostedPlugin::activate(double sampleRate, std::uint32_t maxFrames)
{
    if (!plugin->activate(plugin, sampleRate, 1, maxFrames))
        return false;
    active = true;
    left.assign(maxFrames, 0.0f);
    right.assign(maxFrames, 0.0f);
    Playing onAudio(Role::audio);
    plugin->start_processing(plugin);
    return true;
}

void HostedPlugin::deactivate()
{
    if (!active)
        return;
    {
        Playing onAudio(Role::audio);
        plugin->stop_processing(plugin);
    }
    plugin->deactivate(plugin);
    active = false;
}

clap_process_status HostedPlugin::process(std::uint32_t frames, EventList* events)
{
    Playing onAudio(Role::audio);
    float* channels[2] = {left.data(), right.data()};
    clap_audio_buffer_t out{};
    out.data32 = channels;
    out.channel_count = 2;
    OutputList outputs(output);
    clap_process_t block{};
    block.steady_time = steadyTime;
    block.frames_count = frames;
    block.audio_outputs = &out;
    block.audio_outputs_count = 1;
    block.in_events = (events != nullptr ? events : &emptyEvents)->input();
    block.out_events = &outputs.list;
    steadyTime += frames;
    return plugin->process(plugin, &block);
}

clap_process_status HostedPlugin::process(const clap_process_t& block)
{
    Playing onAudio(Role::audio);
    return plugin->process(plugin, &block);
}

void HostedPlugin::flush(EventList* events)
{
    const auto* params = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    OutputList outputs(output);
    // An active plug-in is flushed on the audio thread, an inactive one on the main thread.
    Playing role(active ? Role::audio : Role::main);
    params->flush(plugin, (events != nullptr ? events : &emptyEvents)->input(), &outputs.list);
}

void HostedPlugin::idle()
{
    Playing onMain(Role::main);
    const auto* timerSupport = extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    for (const Timer& timer : std::vector<Timer>(timers))
        timerSupport->on_timer(plugin, timer.id);
    if (callbackPending.exchange(false))
        plugin->on_main_thread(plugin);
}

std::vector<unsigned char> HostedPlugin::save()
{
    std::vector<unsigned char> bytes;
    clap_ostream_t stream{};
    stream.ctx = &bytes;
    // Takes at most 100 bytes a call, as a host writing into pieces may.
    stream.write = [](const clap_ostream_t* s, const void* data, std::uint64_t size) -> std::int64_t {
        auto& into = *static_cast<std::vector<unsigned char>*>(s->ctx);
        const std::uint64_t taken = size < 100 ? size : 100;
        const auto* from = static_cast<const unsigned char*>(data);
        into.insert(into.end(), from, from + taken);
        return static_cast<std::int64_t>(taken);
    };
    const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    Playing onMain(Role::main);
    const bool saved = state->save(plugin, &stream);
    return saved ? bytes : std::vector<unsigned char>{};
}

bool HostedPlugin::load(const std::vector<unsigned char>& bytes)
{
    struct Reader {
        const std::vector<unsigned char>* bytes;
        std::size_t position;
    } reader{&bytes, 0};
    clap_istream_t stream{};
    stream.ctx = &reader;
    // Gives at most 77 bytes a call.
    stream.read = [](const clap_istream_t* s, void* data, std::uint64_t size) -> std::int64_t {
        auto& r = *static_cast<Reader*>(s->ctx);
        std::uint64_t left = r.bytes->size() - r.position;
        const std::uint64_t given = std::min<std::uint64_t>({size, left, 77});
        if (given > 0)
            std::memcpy(data, r.bytes->data() + r.position, given);
        r.position += given;
        return static_cast<std::int64_t>(given);
    };
    const auto* state = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    Playing onMain(Role::main);
    const bool loaded = state->load(plugin, &stream);
    return loaded;
}

double HostedPlugin::value(clap_id id)
{
    double v = -1.0;
    extension<clap_plugin_params_t>(CLAP_EXT_PARAMS)->get_value(plugin, id, &v);
    return v;
}

std::string HostedPlugin::text(clap_id id, double v)
{
    char display[256] = {};
    if (!extension<clap_plugin_params_t>(CLAP_EXT_PARAMS)->value_to_text(plugin, id, v, display, sizeof display))
        return "(none)";
    return display;
}

} // namespace claptest
