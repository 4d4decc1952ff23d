#pragma once

#include "vst2/Vst2Abi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vst3 {

// The MIDI of one host block, gathered from VST 3's note events and from the
// MIDI stand-in parameters, handed to the synth as VST 2.x event lists one
// stretch of the block at a time. Storage is kept between blocks, so the
// audio thread allocates only when a block brings more events than any
// block before it.
class BlockMidi {
public:
    BlockMidi();

    void reserve(std::size_t capacity);
    void clear();
    void add(std::int32_t offset, const std::uint8_t* bytes, int size);
    // Orders the messages by offset, keeping the order of equal ones.
    void sortByOffset();
    std::size_t size() const { return messages_.size(); }

    // The messages with offsets in [start, end), offsets made relative to
    // start; each message is handed out once, in order.
    vst::VstEvents* slice(std::int32_t start, std::int32_t end);
    void rewind() { next_ = 0; }

private:
    struct Message {
        std::int32_t offset;
        std::uint8_t bytes[3];
    };

    void growList(std::size_t capacity);

    std::vector<Message> messages_;
    std::vector<vst::VstMidiEvent> sliceEvents_;
    std::unique_ptr<std::max_align_t[]> listStorage_;
    std::size_t listCapacity_ = 0;
    std::size_t next_ = 0;
};

} // namespace vst3
