#include "lv2/MidiEventList.h"

#include <cstddef>

static_assert(offsetof(vst::VstEvents, events) + sizeof(vst::VstEvent*) * 2 == sizeof(vst::VstEvents),
              "the event pointers must run on from the header's own two");

MidiEventList::MidiEventList()
{
    vst::VstEvent** pointers = list.header.events;
    for (int i = 0; i < capacity; ++i) {
        records[std::size_t(i)].type = vst::kVstMidiType;
        records[std::size_t(i)].byteSize = sizeof(vst::VstMidiEvent);
        pointers[i] = reinterpret_cast<vst::VstEvent*>(&records[std::size_t(i)]);
    }
}

bool MidiEventList::add(int deltaFrames, const std::uint8_t* data, std::uint32_t size)
{
    if (full())
        return false;
    if (size < 1 || size > 3 || data[0] < 0x80 || data[0] >= 0xf0)
        return true;
    vst::VstMidiEvent& event = records[std::size_t(list.header.numEvents)];
    event.deltaFrames = deltaFrames;
    event.flags = 0;
    event.noteLength = 0;
    event.noteOffset = 0;
    for (std::uint32_t i = 0; i < 4; ++i)
        event.midiData[i] = i < size ? static_cast<char>(data[i]) : 0;
    event.detune = 0;
    event.noteOffVelocity = 0;
    ++list.header.numEvents;
    return true;
}
