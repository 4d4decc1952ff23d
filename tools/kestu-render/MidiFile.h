#pragma once

// Reader for standard MIDI files (formats 0 and 1). Everything is checked
// against the file's own bounds; a malformed or truncated file is refused with
// a MidiFileError whose text is one line fit for the user.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace render {

class MidiFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A channel message (note, controller, program, pressure, bend) at a tick.
struct MidiMessage {
    std::uint64_t tick = 0;
    std::uint8_t bytes[3] = {0, 0, 0};
    std::uint8_t size = 0;
};

struct TempoChange {
    std::uint64_t tick = 0;
    std::uint32_t microsPerQuarter = 500000;
};

struct MidiTrack {
    std::vector<MidiMessage> messages; // in file order, ticks non-decreasing
    std::uint64_t endTick = 0;         // tick of end-of-track (or of the last event)
};

struct MidiFile {
    int format = 0;
    // Ticks per quarter note, or, when smpteFramesPerSecond is non-zero,
    // ticks per SMPTE frame (tempo changes then do not apply).
    int ticksPerQuarter = 0;
    double smpteFramesPerSecond = 0.0;
    int ticksPerFrame = 0;
    std::vector<MidiTrack> tracks;
    std::vector<TempoChange> tempoChanges; // from all tracks, sorted by tick
};

MidiFile parseMidiFile(std::span<const std::uint8_t> data);
MidiFile readMidiFile(const std::string& path);

} // namespace render
