#pragma once

#include <cstdint>
#include <vector>

// One timed change for the block driver, queued by the MIDI intake.
struct ControlEvent {
    std::int32_t deltaFrames = 0; // sample offset within the block
    std::int32_t status = 0;      // 0x80/0x90 note, 0xB0 controller, 0xE0 pitch bend
    float value1 = 0.0f;          // note: pitch in cents; controller: number; bend: -1..+1
    float value2 = 0.0f;          // note: velocity 0..1; controller: value 0..1
    float value3 = 0.0f;          // note: gate level to set
    std::int32_t key = 0;         // note: the key whose pitch value1 is
    std::int32_t channel = 0;     // note: its MIDI channel, 0..15
};

// All notes off or all sound off: the voice stops at once, when the block's
// MIDI is taken in; the event marks where it came.
inline bool endsAllNotes(const ControlEvent& event)
{
    return event.status == 0xB0 && (event.value1 == 120.0f || event.value1 == 123.0f);
}

// The block's events in arrival order. Clearing keeps the storage, so a host
// sending the same amount of MIDI every block never makes the audio thread
// allocate after the first blocks.
class ControlEventList {
public:
    static constexpr std::size_t initialCapacity = 1024;

    ControlEventList() { events.reserve(initialCapacity); }

    void append(const ControlEvent& event) { events.push_back(event); }
    void clear() { events.clear(); }
    void release() { std::vector<ControlEvent>().swap(events); }

    bool empty() const { return events.empty(); }
    std::size_t size() const { return events.size(); }
    std::size_t capacity() const { return events.capacity(); }
    const ControlEvent& operator[](std::size_t i) const { return events[i]; }
    ControlEvent& operator[](std::size_t i) { return events[i]; }
    auto begin() const { return events.begin(); }
    auto end() const { return events.end(); }

private:
    std::vector<ControlEvent> events;
};
