#pragma once

#include "vst/Vst2Abi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The MIDI of one stretch of a block in the synth's own event list, built
// from a CLAP host's note and MIDI events. Its room is reserved once, so the
// audio thread never allocates; events beyond it are dropped.
class MidiEventBlock {
public:
    static constexpr int capacity = 2048;

    MidiEventBlock();

    void clear() { count = 0; }
    bool full() const { return count == capacity; }
    bool empty() const { return count == 0; }
    void keepProgramChangesOnly();
    // Three MIDI bytes at deltaFrames inside the stretch.
    void add(std::int32_t deltaFrames, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    // The list for processEvents: valid until the next clear or add.
    vst::VstEvents* list();

private:
    std::vector<vst::VstMidiEvent> events;
    // VstEvents ends in a pointer array longer than it declares.
    std::unique_ptr<std::max_align_t[]> header;
    int count = 0;
};
