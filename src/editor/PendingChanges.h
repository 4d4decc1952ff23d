#pragma once

#include "programs/ParameterTable.h"

#include <array>
#include <atomic>
#include <cstdint>

// Changes that reach the editor from whichever thread set a parameter (the
// host's automation and MIDI learn run on the audio thread), kept until the
// user-interface thread applies them at idle. Writing is wait-free: a store
// and a flag per parameter, no allocation, no lock, no call into the window
// system. A parameter changed twice before idle shows its latest value.
class PendingChanges {
public:
    static constexpr int parameterCount = parameters::count;

    // What a control of that parameter should now show (a plug-in value or
    // a menu's parameter value).
    void recordValue(int index, float value);
    // A program change or rename: the name field shows that program's name;
    // the program list rewrites its entry or, after a rename, all entries.
    void recordProgramName(std::int32_t program);
    void recordProgramList(std::int32_t program, bool rebuild);

    // Takes the parameter's pending value; false when it has none.
    bool takeValue(int index, float& value);
    bool takeProgramName(std::int32_t& program);
    // rebuild tells whether all entries are to be read again.
    bool takeProgramList(std::int32_t& program, bool& rebuild);

    // Anything recorded since the last take of everything; cleared by it.
    bool takeAnyChange() { return anyChange.exchange(false, std::memory_order_acq_rel); }

    // Forgets everything pending (a freshly opened window reads all values anyway).
    void clear();

private:
    void raise() { anyChange.store(true, std::memory_order_release); }

    std::array<std::atomic<float>, parameterCount> values{};
    std::array<std::atomic<bool>, parameterCount> changed{};
    std::atomic<std::int32_t> nameProgram{0};
    std::atomic<bool> nameChanged{false};
    std::atomic<std::int32_t> listProgram{0};
    std::atomic<bool> listChanged{false};
    std::atomic<bool> listRebuild{false};
    std::atomic<bool> anyChange{false};

    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<std::int32_t>::is_always_lock_free);
};
