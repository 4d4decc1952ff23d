#pragma once

#include "programs/ParameterTable.h"

#include <cstdint>

namespace core {

// One timed input of a block, as every face hands it to the synth. The
// frame counts from the block's first sample; a list is in frame order.
struct Event {
    enum class Kind : std::uint8_t {
        noteOn,    // key, velocity 0..1; velocity 0 is a note-off (see Synth.h)
        noteOff,   // key, velocity 0..1 (release velocity, not used by the voice)
        midi,      // up to three raw MIDI bytes, any channel message
        parameter, // a parameter's own 0..1 value from this frame on
        program,   // select a program of the bank from this frame on
        choke,     // every note stops at this frame; MIDI's all-notes-off, by
                   // contrast, closes the gate from its stretch's first sample
    };

    std::uint32_t frame = 0;
    Kind kind = Kind::midi;
    std::uint8_t key = 0;
    std::uint8_t channel = 0;
    std::uint8_t bytes[3] = {};
    float value = 0.0f; // velocity or parameter value
    int index = 0;      // parameter id or program number

    static Event noteOn(std::uint32_t frame, int key, float velocity, int channel = 0)
    {
        Event e{frame, Kind::noteOn};
        e.key = static_cast<std::uint8_t>(key & 0x7F);
        e.channel = static_cast<std::uint8_t>(channel & 0x0F);
        e.value = velocity;
        return e;
    }
    static Event noteOff(std::uint32_t frame, int key, float velocity = 0.0f, int channel = 0)
    {
        Event e = noteOn(frame, key, velocity, channel);
        e.kind = Kind::noteOff;
        return e;
    }
    static Event midiMessage(std::uint32_t frame, std::uint8_t status, std::uint8_t data1 = 0,
                             std::uint8_t data2 = 0)
    {
        Event e{frame, Kind::midi};
        e.bytes[0] = status;
        e.bytes[1] = data1;
        e.bytes[2] = data2;
        return e;
    }
    static Event parameterValue(std::uint32_t frame, parameters::Id id, float value)
    {
        Event e{frame, Kind::parameter};
        e.index = id;
        e.value = value;
        return e;
    }
    static Event chokeEveryNote(std::uint32_t frame) { return Event{frame, Kind::choke}; }
    static Event programSelection(std::uint32_t frame, int program)
    {
        Event e{frame, Kind::program};
        e.index = program;
        return e;
    }
};

} // namespace core
