#pragma once

#include "midilearn/MapBytes.h"
#include "programs/ParameterTable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The process-wide map from MIDI controllers to the parameters they move,
// shared by every plug-in instance, with the learning protocol between the
// editor (user-interface thread) and the MIDI intake (audio threads).
//
// Readers never see a list being changed: the lists live in immutable
// snapshots, and a change builds the next snapshot in a spare slot of a
// small preallocated pool and publishes it through an atomic pointer.
// Readers pin the snapshot they read (a counter per slot, re-checked against
// the current pointer), and a writer reuses only a slot that is not current
// and not pinned. One writer at a time holds a flag: the user-interface side
// waits for it, the audio side only tries it. A binding the audio thread
// cannot make at once (the flag is taken, or no slot is spare) is parked in
// a single atomic slot; dispatch honours it until the next writer applies
// it, so the controller message that binds a parameter still moves it in
// the same block. The audio side never waits, locks or allocates.
class MidiLearnMap {
public:
    // Host parameters only; list entries above are kept and stored but
    // never applied, so stored data cannot issue commands.
    static constexpr int parameterCount = parameters::count;
    static constexpr const char* automationValueName = "MidiAutomation";

    explicit MidiLearnMap(std::string registryKey);
    MidiLearnMap(const MidiLearnMap&) = delete;
    MidiLearnMap& operator=(const MidiLearnMap&) = delete;

    // Learning protocol. All but learnController run on the user-interface thread.
    void startLearning();
    void stopLearning();
    void selectParameter(int parameter);
    void forgetParameter(int parameter);
    void clearAll();

    // Audio thread.
    void learnController(int controller);
    template <class Plugin>
    void dispatchController(Plugin& plugin, int controller, float value)
    {
        forEachBound(
            controller, [](void* target, int parameter, float v) { static_cast<Plugin*>(target)->setParameterAutomated(parameter, v); },
            &plugin, value);
    }

    // Persistence, user-interface thread.
    std::vector<unsigned char> mapBytes();
    void saveToRegistry();
    void loadFromRegistry();
    bool exportFile(const std::string& path);
    bool importFile(const std::string& path);
    void setPluginId(std::int32_t uniqueId);

    // Inspection, for the editor and tests.
    bool isLearning() const { return learning.load() == 1; }
    int pendingParameter() const { return pending.load(); }
    std::vector<int> parameters(int controller);
    std::string pluginId() const;

private:
    struct Snapshot {
        std::atomic<int> readers{0};
        // List c is entries[start[c] .. start[c + 1]).
        std::uint32_t start[midilearn::listCount + 1] = {};
        std::uint8_t entries[midilearn::entryCapacity] = {};

        std::uint32_t size() const { return start[midilearn::listCount]; }
    };
    static constexpr int snapshotCount = 4;

    class Pin;
    class WriterScope;
    using Apply = void (*)(void* target, int parameter, float value);

    void forEachBound(int controller, Apply apply, void* target, float value);

    bool tryBeginWrite();
    void beginWrite();
    void endWrite();
    Snapshot* spareSnapshot();
    void publish(Snapshot* next);
    // Writer side only: the flag must be held.
    bool bind(int parameter, int controller);
    void applyParkedBindings();
    bool anyParked() const;
    // Audio side: applies parked bindings if the flag is free.
    void settleParkedBindings();
    // User-interface side: waits for the flag, so what it reads next holds them.
    void applyParkedBindingsNow();
    void replaceLists(const midilearn::ControllerLists& lists);
    template <class Build>
    void edit(Build build);

    std::unique_ptr<Snapshot[]> snapshots;
    std::atomic<Snapshot*> current;
    std::atomic<bool> writerBusy{false};
    // Per parameter, the controller it waits to be bound to, or -1.
    std::atomic<int> parkedController[parameterCount];
    std::atomic<int> learning{0};
    std::atomic<int> pending{-1};

    // Serialises user-interface edits and guards the fields below.
    mutable std::mutex editMutex;
    std::string registryKey;
    char id[5] = {};
};
