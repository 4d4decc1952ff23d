#pragma once

// A small CLAP host for tests: loads a .clap file the way hosts do (the
// system loader, clap_entry, the factory), creates plug-ins with a host of
// its own that records what they ask for, and runs their blocks with event
// lists the test writes.

#include <clap/entry.h>
#include <clap/events.h>
#include <clap/host.h>
#include <clap/plugin-factory.h>
#include <clap/plugin.h>
#include <clap/process.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace claptest {

// A library of the build: its absolute path on Linux; on Windows, where the
// build machine's paths mean nothing, a path relative to the test program.
std::string builtLibrary(const char* path);

class ClapLibrary {
public:
    // Loads the file and initialises its entry; ok() tells whether it worked.
    explicit ClapLibrary(const std::string& path);
    ~ClapLibrary();
    ClapLibrary(const ClapLibrary&) = delete;
    ClapLibrary& operator=(const ClapLibrary&) = delete;

    bool ok() const { return entry != nullptr && factory != nullptr; }
    const std::string& error() const { return problem; }
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;

private:
    void* handle = nullptr;
    std::string problem;
};

// Events for one block, in the order added (the test keeps frame order).
class EventList {
public:
    void note(std::uint16_t type, std::uint32_t time, int key, double velocity, int channel = 0);
    void midi(std::uint32_t time, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void parameter(std::uint32_t time, clap_id id, double value);
    void clear() { storage.clear(); }
    const clap_input_events_t* input();

private:
    std::vector<std::vector<unsigned char>> storage;
    clap_input_events_t list{};
};

// The events a plug-in pushed to the host in one process or flush.
struct OutputEvent {
    std::uint16_t type;
    clap_id id;
    double value;
};

class HostedPlugin {
public:
    HostedPlugin(const ClapLibrary& library, const char* id = "com.nerovask.kestu");
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    const clap_plugin_t* plugin = nullptr;
    template <typename T>
    const T* extension(const char* id) const
    {
        return static_cast<const T*>(plugin->get_extension(plugin, id));
    }

    bool activate(double sampleRate, std::uint32_t maxFrames);
    void deactivate();
    // One block of frames with these events; the outputs land in left/right.
    clap_process_status process(std::uint32_t frames, EventList* events = nullptr);
    // A block the test builds itself, on the audio thread.
    clap_process_status process(const clap_process_t& block);
    void flush(EventList* events = nullptr);
    // The timers the plug-in registered, as a host's timer fires; then the
    // main-thread callback if one was asked for.
    void idle();

    std::vector<unsigned char> save();
    bool load(const std::vector<unsigned char>& state);

    double value(clap_id id);
    std::string text(clap_id id, double value);

    std::vector<float> left, right;
    std::vector<OutputEvent> output;

    // What the plug-in asked of its host, from whichever thread.
    std::atomic<int> rescans{0};
    std::atomic<int> flushRequests{0};
    std::atomic<int> callbackRequests{0};
    std::atomic<int> dirtyMarks{0};
    struct Timer {
        clap_id id;
        std::uint32_t period;
    };
    std::vector<Timer> timers;
    struct Size {
        std::uint32_t width, height;
    };
    // The sizes the editor asked its window for; each one is granted.
    std::vector<Size> resizeRequests;

    // Host calls made on a thread their CLAP header forbids, or during init,
    // before a host has looked up the plug-in's extensions. Each one fails
    // the test when the plug-in is destroyed.
    std::vector<std::string> misbehaviour();

private:
    enum class Rule { mainThread, notAudioThread, afterInit };
    void check(const char* function, Rule rule);

    static const void* hostExtension(const clap_host_t* host, const char* id);
    static HostedPlugin& of(const clap_host_t* host) { return *static_cast<HostedPlugin*>(host->host_data); }

    clap_host_t host{};
    std::atomic<bool> active{false};
    std::atomic<bool> callbackPending{false};
    std::atomic<bool> initialising{false};
    clap_id nextTimer = 1;
    std::int64_t steadyTime = 0;
    std::mutex misbehaviourLock;
    std::vector<std::string> misbehaving;
};

} // namespace claptest
