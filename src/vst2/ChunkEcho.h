#pragma once

#include "programs/ParameterTable.h"

#include <atomic>
#include <cstdint>

// Right after a VST 2.x host loads a chunk it may set every parameter again
// from its own copy of the values, kept as text with six significant digits
// (Qtractor does). Such a set is no edit, only the chunk's value rounded, and
// taking it would move the reloaded session off the saved one: the chunk's
// exact value stays. Each parameter's first set after the chunk is weighed,
// until audio runs or a program is picked; any other value is an edit and
// applies.
class ChunkEcho {
public:
    void arm() { armed.store(allParameters, std::memory_order_relaxed); }
    void disarm() { armed.store(0, std::memory_order_relaxed); }

    // True when the index was still armed and the host's value is the held
    // one at six significant digits. Spends the index's arm either way.
    bool isEcho(int index, float held, float value);

private:
    static_assert(parameters::count <= 64);
    static constexpr std::uint64_t allParameters =
        parameters::count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << parameters::count) - 1;
    // Host threads set parameters while the audio thread disarms.
    std::atomic<std::uint64_t> armed{0};
};
