#pragma once

#include "programs/ParameterTable.h"

#include <atomic>
#include <cstdint>

// What the engine is to take on at its next block, handed over without
// locks: the latest value of every parameter with a mark per changed one,
// a count of program selections (each a full set of values, written by the
// state's owner, applied after the sounding note fades), and a request to
// silence the voice. Changes coalesce, so nothing is ever full or dropped:
// the engine always ends up with the latest values.
class EngineInbox {
public:
    EngineInbox()
    {
        for (auto& v : latest)
            v.store(0.0f, std::memory_order_relaxed);
    }

    // One parameter's new value, from any thread.
    void post(int index, float value)
    {
        latest[index].store(value, std::memory_order_relaxed);
        changed.fetch_or(std::uint64_t{1} << index, std::memory_order_release);
    }

    // A whole program; the caller owns the state, so no other selection
    // interleaves with it.
    void postProgram(const float (&values)[parameters::count])
    {
        for (int i = 0; i < parameters::count; ++i)
            latest[i].store(values[i], std::memory_order_relaxed);
        programSelections.fetch_add(1, std::memory_order_release);
    }

    void postSilence() { silence.store(true, std::memory_order_release); }

    float value(int index) const { return latest[index].load(std::memory_order_relaxed); }

    // The engine's side, once or twice a block: a plain load first, so a
    // block with nothing handed over writes no shared line.
    std::uint64_t takeChanged()
    {
        return changed.load(std::memory_order_relaxed) != 0 ? changed.exchange(0, std::memory_order_acquire) : 0;
    }
    std::uint32_t selections() const { return programSelections.load(std::memory_order_acquire); }
    bool takeSilence()
    {
        return silence.load(std::memory_order_relaxed) && silence.exchange(false, std::memory_order_acquire);
    }

private:
    static_assert(parameters::count <= 64, "one mark per parameter in one word");
    std::atomic<float> latest[parameters::count];
    std::atomic<std::uint64_t> changed{0};
    std::atomic<std::uint32_t> programSelections{0};
    std::atomic<bool> silence{false};
};
