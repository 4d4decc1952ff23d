#pragma once

#include "vst2/Vst2Abi.h"

#include <array>
#include <cstdint>

// The MIDI of one stretch of a block as the synth takes it: VstMidiEvent
// records with their frame offsets. Its storage is fixed, so filling it on
// the audio thread never allocates; a full list is handed on and refilled.
class MidiEventList {
public:
    static constexpr int capacity = 512;

    MidiEventList();
    MidiEventList(const MidiEventList&) = delete;
    MidiEventList& operator=(const MidiEventList&) = delete;

    void clear() { list.header.numEvents = 0; }
    bool full() const { return list.header.numEvents == capacity; }
    bool empty() const { return list.header.numEvents == 0; }

    // Takes a channel message of one to three bytes; anything else (system
    // messages, running status, an empty event) is skipped. False when full.
    bool add(int deltaFrames, const std::uint8_t* data, std::uint32_t size);

    vst::VstEvents* events() { return &list.header; }

private:
    // VstEvents ends in a two-entry array that hosts over-allocate; the
    // pointers follow it in the same record here.
    struct Storage {
        vst::VstEvents header;
        std::array<vst::VstEvent*, capacity> more;
    } list{};
    std::array<vst::VstMidiEvent, capacity> records{};
};
