#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Parameter edits on their way to the host: the synth reports them from the
// user-interface thread (the editor) and from the audio thread (MIDI learn,
// program changes by MIDI); the next process or flush hands them on in the
// order they happened. Any thread may push, wait-free, without allocation; one
// thread at a time pops. A full queue drops the edit: the host still reads
// the value itself on its next rescan.
class HostEditQueue {
public:
    enum class Kind : std::uint8_t { begin, value, end };

    struct Edit {
        Kind kind = Kind::value;
        std::uint32_t index = 0;
        float value = 0.0f;
    };

    static constexpr std::size_t capacity = 1024;

    HostEditQueue();

    bool push(const Edit& edit);
    bool pop(Edit& edit);

private:
    // A bounded multi-producer queue after Dmitry Vyukov's design: each cell's
    // sequence number says whether it is free for the producer at that
    // position or holds an edit for the consumer.
    struct Cell {
        std::atomic<std::size_t> sequence{0};
        Edit edit;
    };
    std::array<Cell, capacity> cells;
    std::atomic<std::size_t> pushPosition{0};
    std::atomic<std::size_t> popPosition{0};

    static_assert((capacity & (capacity - 1)) == 0, "the position wraps by masking");
};
