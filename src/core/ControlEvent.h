#pragma once

#include <cstdint>
#include <vector>

// One timed change for the block driver, queued by the MIDI intake.
struct ControlEvent {
    // allNotesOff (all notes or all sound off) stops the voice at once, when
    // the stretch's MIDI is taken in; the event only marks where it came,
    // for a program fade that holds back a note to start again.
    enum class Kind : std::uint8_t { noteOn, noteOff, wheel, bend, allNotesOff };
    // What a note event does to the gate: a new note starts it, a key that
    // leaves while another still sounds holds it open (or, leaving from the
    // top, starts the key below it), the last key's release closes it.
    enum class Gate : std::uint8_t { closed, held, started };

    std::int32_t deltaFrames = 0; // sample offset within the block
    Kind kind = Kind::noteOn;
    Gate gate = Gate::closed;
    float pitch = 0.0f;    // note: the pitch in cents to sound; 0 (key 0) closes the gate
    float velocity = 0.0f; // note: 0..1, a release carrying the latched one
    float wheel = 0.0f;    // wheel: 0..1
    float bend = 0.0f;     // bend: -1..+1
    std::int32_t key = 0;     // note: the key whose pitch `pitch` is
    std::int32_t channel = 0; // note: its MIDI channel, 0..15

    bool isNote() const { return kind == Kind::noteOn || kind == Kind::noteOff; }
};

// The gate buffer's level for a note event's gate: a start steps down from 2
// to 1 on its first sample, so the envelopes see it.
inline float gateLevelOf(ControlEvent::Gate gate)
{
    return gate == ControlEvent::Gate::started ? 2.0f : (gate == ControlEvent::Gate::held ? 1.0f : 0.0f);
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
