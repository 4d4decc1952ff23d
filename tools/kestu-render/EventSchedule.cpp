#include "EventSchedule.h"

#include <algorithm>
#include <cmath>

namespace render {

TempoMap::TempoMap(const MidiFile& file)
{
    if (file.smpteFramesPerSecond > 0.0) {
        // Time code division is absolute time: tempo events do not apply.
        segments_.push_back({0, 0.0, 1.0 / (file.smpteFramesPerSecond * file.ticksPerFrame)});
        return;
    }
    // With 480 ticks per quarter, the default 500000 microseconds give 500000 * 1e-6 / 480, about
    // 0.00104 s per tick.
    const double quarter = 1e-6 / double(file.ticksPerQuarter);
    segments_.push_back({0, 0.0, 500000.0 * quarter}); // 120 beats per minute until told otherwise
    for (const TempoChange& change : file.tempoChanges) {
        Segment& last = segments_.back();
        const double seconds = last.seconds + double(change.tick - last.tick) * last.secondsPerTick;
        const double perTick = double(change.microsPerQuarter) * quarter;
        if (change.tick == last.tick)
            last.secondsPerTick = perTick; // a later change at the same tick wins
        else
            segments_.push_back({change.tick, seconds, perTick});
    }
}

double TempoMap::secondsAt(std::uint64_t tick) const
{
    // The first segment starts at tick 0, so upper_bound cannot return begin() and after - 1 is
    // valid. A tick on a boundary belongs to the segment starting there.
    auto after = std::upper_bound(segments_.begin(), segments_.end(), tick,
                                  [](std::uint64_t t, const Segment& s) { return t < s.tick; });
    const Segment& s = *(after - 1);
    return s.seconds + double(tick - s.tick) * s.secondsPerTick;
}

EventSchedule::EventSchedule(const MidiFile& file, double sampleRate)
{
    const TempoMap tempo(file);
    auto toFrame = [&](std::uint64_t tick) {
        const double frame = std::round(tempo.secondsAt(tick) * sampleRate);
        return frame < double(kLastFrame) ? std::int64_t(frame) : kLastFrame;
    };

    struct Ticked {
        std::uint64_t tick;
        const MidiMessage* message;
    };
    std::vector<Ticked> all;
    std::uint64_t lastTick = 0;
    for (const MidiTrack& track : file.tracks) {
        for (const MidiMessage& m : track.messages)
            all.push_back({m.tick, &m});
        lastTick = std::max(lastTick, track.endTick);
    }
    // Stable: at equal ticks the earlier track, then the file's order, goes first.
    std::stable_sort(all.begin(), all.end(), [](const Ticked& a, const Ticked& b) { return a.tick < b.tick; });

    messages_.reserve(all.size());
    for (const Ticked& t : all) {
        TimedMessage m;
        m.frame = toFrame(t.tick);
        m.size = t.message->size;
        std::copy(t.message->bytes, t.message->bytes + 3, m.bytes);
        messages_.push_back(m);
    }
    endFrame_ = toFrame(lastTick);
}

std::size_t EventSchedule::maxMessagesPerBlock(std::int64_t blockSize) const
{
    std::size_t most = 0;
    for (std::size_t i = 0; i < messages_.size();) {
        // Blocks are counted from frame 0. With 512-frame blocks, frames 0, 100 and 600 fall in
        // blocks 0, 0 and 1, so the result is 2.
        const std::int64_t block = messages_[i].frame / blockSize;
        std::size_t j = i;
        while (j < messages_.size() && messages_[j].frame / blockSize == block)
            ++j;
        most = std::max(most, j - i);
        i = j;
    }
    return most;
}

} // namespace render
