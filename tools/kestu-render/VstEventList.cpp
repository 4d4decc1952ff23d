#include "VstEventList.h"

#include <algorithm>

namespace render {

VstEventList::VstEventList(std::size_t capacity) : capacity_(capacity), events_(capacity)
{
    // The record's pointer array runs past its declared two entries.
    const std::size_t bytes =
        offsetof(vst::VstEvents, events) + std::max<std::size_t>(capacity, 2) * sizeof(vst::VstEvent*);
    const std::size_t units = (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
    storage_ = std::make_unique<std::max_align_t[]>(units);
    list()->numEvents = 0;
    list()->reserved = 0;
}

bool VstEventList::add(std::int32_t deltaFrames, const std::uint8_t* bytes, std::size_t size)
{
    vst::VstEvents* l = list();
    const auto n = std::size_t(l->numEvents);
    if (n >= capacity_)
        return false;
    vst::VstMidiEvent& e = events_[n];
    e = vst::VstMidiEvent{};
    e.type = vst::kVstMidiType;
    e.byteSize = sizeof(vst::VstMidiEvent);
    e.deltaFrames = deltaFrames;
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 3); ++i)
        e.midiData[i] = char(bytes[i]);
    // The pointer array lives past the record's declared end, hence the
    // arithmetic from its start rather than indexing the declared array.
    auto** slots = reinterpret_cast<vst::VstEvent**>(reinterpret_cast<char*>(l) + offsetof(vst::VstEvents, events));
    slots[n] = reinterpret_cast<vst::VstEvent*>(&e);
    l->numEvents = vst::VstInt32(n + 1);
    return true;
}

} // namespace render
