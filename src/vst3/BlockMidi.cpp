#include "vst3/BlockMidi.h"

#include "vst3/OffsetOrder.h"

#include <cstddef>
#include <cstring>

namespace vst3 {

BlockMidi::BlockMidi() { reserve(512); }

void BlockMidi::reserve(std::size_t capacity)
{
    messages_.reserve(capacity);
    if (capacity > listCapacity_)
        growList(capacity);
}

void BlockMidi::growList(std::size_t capacity)
{
    sliceEvents_.resize(capacity);
    const std::size_t bytes = sizeof(vst::VstEvents) + capacity * sizeof(vst::VstEvent*);
    listStorage_.reset(new std::max_align_t[(bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]);
    listCapacity_ = capacity;
}

void BlockMidi::clear()
{
    messages_.clear();
    next_ = 0;
}

void BlockMidi::add(std::int32_t offset, const std::uint8_t* bytes, int size)
{
    Message m{offset, {0, 0, 0}};
    std::memcpy(m.bytes, bytes, static_cast<std::size_t>(size < 3 ? size : 3));
    messages_.push_back(m);
}

void BlockMidi::sortByOffset()
{
    vst3::sortByOffset(messages_);
    if (messages_.size() > listCapacity_)
        growList(messages_.capacity());
}

vst::VstEvents* BlockMidi::slice(std::int32_t start, std::int32_t end)
{
    auto* list = reinterpret_cast<vst::VstEvents*>(listStorage_.get());
    list->numEvents = 0;
    list->reserved = 0;
    // The record is followed by as many pointers as it has room for.
    auto** pointers = reinterpret_cast<vst::VstEvent**>(reinterpret_cast<char*>(list) + offsetof(vst::VstEvents, events));
    std::size_t count = 0;
    while (next_ < messages_.size() && messages_[next_].offset < end) {
        const Message& m = messages_[next_++];
        vst::VstMidiEvent& e = sliceEvents_[count];
        e = {};
        e.type = vst::kVstMidiType;
        e.byteSize = sizeof(vst::VstMidiEvent);
        e.deltaFrames = m.offset > start ? m.offset - start : 0;
        std::memcpy(e.midiData, m.bytes, 3);
        pointers[count++] = reinterpret_cast<vst::VstEvent*>(&e);
    }
    list->numEvents = static_cast<vst::VstInt32>(count);
    return list;
}

} // namespace vst3
