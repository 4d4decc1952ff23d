#pragma once

// Turns a MIDI file's ticks into sample frames at a given sample rate, merging
// all tracks into one time-ordered list, and hands it out block by block.

#include "MidiFile.h"

#include <cstdint>
#include <vector>

namespace render {

struct TimedMessage {
    std::int64_t frame = 0;
    std::uint8_t bytes[3] = {0, 0, 0};
    std::uint8_t size = 0;
};

// Frames past this are not told apart: a file lasting longer (days of
// maximal delta times at the slowest tempo reach it) ends here, so lengths
// computed from it cannot overflow and are refused as too long for a WAV file.
constexpr std::int64_t kLastFrame = std::int64_t(1) << 62;

class EventSchedule {
public:
    EventSchedule(const MidiFile& file, double sampleRate);

    const std::vector<TimedMessage>& messages() const { return messages_; }

    // Frame of the last event of the file, end-of-track markers included;
    // at most kLastFrame.
    std::int64_t endFrame() const { return endFrame_; }

    // The most messages that fall into any one block of the given length.
    std::size_t maxMessagesPerBlock(std::int64_t blockSize) const;

    // Messages with frames in [blockStart, blockStart + blockSize), in order;
    // each call continues where the previous one stopped.
    template <typename Visit>
    void forBlock(std::int64_t blockStart, std::int64_t blockSize, Visit&& visit)
    {
        const std::int64_t blockEnd = blockStart + blockSize;
        while (next_ < messages_.size() && messages_[next_].frame < blockEnd) {
            visit(messages_[next_], std::int32_t(messages_[next_].frame - blockStart));
            ++next_;
        }
    }

private:
    std::vector<TimedMessage> messages_;
    std::int64_t endFrame_ = 0;
    std::size_t next_ = 0;
};

// Seconds from the start of the file to a tick, following every tempo change.
class TempoMap {
public:
    explicit TempoMap(const MidiFile& file);
    double secondsAt(std::uint64_t tick) const;

private:
    struct Segment {
        std::uint64_t tick;
        double seconds;        // at the segment's start
        double secondsPerTick; // within it
    };
    std::vector<Segment> segments_;
};

} // namespace render
