#pragma once

// A VstEvents record with room for a fixed number of MIDI events, allocated
// once so the render loop never allocates.

#include "vst2/Vst2Abi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace render {

class VstEventList {
public:
    explicit VstEventList(std::size_t capacity);

    void clear() { list()->numEvents = 0; }
    // Adds a channel message of one to three bytes; false when full.
    bool add(std::int32_t deltaFrames, const std::uint8_t* bytes, std::size_t size);
    std::size_t size() const { return std::size_t(list()->numEvents); }
    vst::VstEvents* list() const { return reinterpret_cast<vst::VstEvents*>(storage_.get()); }

private:
    std::size_t capacity_;
    std::unique_ptr<std::max_align_t[]> storage_;
    std::vector<vst::VstMidiEvent> events_;
};

} // namespace render
