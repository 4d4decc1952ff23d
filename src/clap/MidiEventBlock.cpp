#include "clap/MidiEventBlock.h"

#include <cstddef>

namespace {

constexpr std::size_t headerBytes = offsetof(vst::VstEvents, events) + sizeof(vst::VstEvent*) * MidiEventBlock::capacity;
constexpr std::size_t headerUnits = (headerBytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);

} // namespace

MidiEventBlock::MidiEventBlock() : events(capacity), header(std::make_unique<std::max_align_t[]>(headerUnits)) {}

void MidiEventBlock::add(std::int32_t deltaFrames, std::uint8_t status, std::uint8_t data1, std::uint8_t data2)
{
    if (full())
        return;
    vst::VstMidiEvent& event = events[static_cast<std::size_t>(count++)];
    event = {};
    event.type = vst::kVstMidiType;
    event.byteSize = sizeof(vst::VstMidiEvent);
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
}

vst::VstEvents* MidiEventBlock::list()
{
    auto* list = reinterpret_cast<vst::VstEvents*>(header.get());
    list->numEvents = count;
    list->reserved = 0;
    // The pointer array runs past the record's declared two entries, hence
    // the arithmetic from its start rather than indexing the declared array.
    auto** slots = reinterpret_cast<vst::VstEvent**>(reinterpret_cast<char*>(list) + offsetof(vst::VstEvents, events));
    for (int i = 0; i < count; ++i)
        slots[i] = reinterpret_cast<vst::VstEvent*>(&events[static_cast<std::size_t>(i)]);
    return list;
}

void MidiEventBlock::keepProgramChangesOnly()
{
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const vst::VstMidiEvent& event = events[static_cast<std::size_t>(i)];
        if ((static_cast<unsigned char>(event.midiData[0]) & 0xF0) == 0xC0)
            events[static_cast<std::size_t>(kept++)] = event;
    }
    count = kept;
}
