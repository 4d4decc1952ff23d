// The block driver's control renderer against its plain per-sample form: a
// long stream of notes, legato notes, releases, wheel moves and bends, cut into
// blocks of every awkward size, must fill the same bits into every buffer.

#include "core/ControlRenderer.h"
#include "reference/ReferenceControlRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// The last pattern adds up to 5059 samples, so the stream runs through it more than 23 times and
// its block borders fall at ever different distances from the events.
const std::vector<std::vector<int>> kBlockPatterns = {
    {1}, {7}, {256}, {4096}, {1, 7, 64, 65, 255, 256, 300, 4096, 13, 2},
};

// Not a multiple of 7 or of 4096, so those patterns end in a shortened block: 6 and 1216 samples.
constexpr std::size_t kLength = 120000;
constexpr int kBuffers = 6;

// The position counts from the start of the stream. The event's own deltaFrames is filled in by
// render, because it depends on where the blocks are cut.
struct TimedEvent {
    std::size_t at;
    ControlEvent event;
};

// Deterministic: notes from silence (a gate start), legato notes (held and
// started), releases, key 0's pitch, the wheel and the bend moving.
std::vector<TimedEvent> eventStream()
{
    std::vector<TimedEvent> events;
    std::uint32_t seed = 777;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    std::size_t at = 0;
    while (at < kLength) {
        at += next() % 900;
        ControlEvent e;
        const std::uint32_t kind = next() % 10;
        using Gate = ControlEvent::Gate;
        if (kind < 5) {
            e.kind = ControlEvent::Kind::noteOn;
            e.pitch = float(3000 + next() % 5000);
            e.velocity = float(next() % 128) / 127.0f;
            const Gate gates[] = {Gate::started, Gate::started, Gate::held, Gate::closed};
            e.gate = gates[next() % 4];
        } else if (kind < 7) {
            e.kind = ControlEvent::Kind::noteOff;
            e.pitch = next() % 3 == 0 ? 0.0f : float(4000 + next() % 2000);
            e.gate = static_cast<Gate>(next() % 3);
        } else if (kind < 9) {
            e.kind = ControlEvent::Kind::wheel;
            e.wheel = float(next() % 128) / 127.0f;
        } else {
            e.kind = ControlEvent::Kind::bend;
            e.bend = float(int(next() % 16384) - 8192) / 8192.0f;
        }
        // Several events may share a sample.
        events.push_back({std::min(at, kLength - 1), e});
    }
    return events;
}

using Buffers = std::array<std::vector<float>, kBuffers>;

// Renders the stream in blocks cycling through `pattern`, events at their samples.
template <typename Renderer>
Buffers render(Renderer& renderer, const std::vector<TimedEvent>& stream, const std::vector<int>& pattern,
               const VelocitySettings& settings)
{
    Buffers out;
    for (auto& b : out)
        b.assign(kLength, 0.0f);
    ControlEventList list;
    std::size_t nextEvent = 0;
    std::size_t nextBlock = 0;
    for (std::size_t start = 0; start < kLength;) {
        // The last block is cut to what is left, so the vectors are not overrun.
        const int n = int(std::min<std::size_t>(std::size_t(pattern[nextBlock++ % pattern.size()]), kLength - start));
        list.clear();
        // Positions in the stream never decrease, so one cursor is enough. An event exactly at the
        // block's end belongs to the next block.
        while (nextEvent < stream.size() && stream[nextEvent].at < start + std::size_t(n)) {
            ControlEvent e = stream[nextEvent++].event;
            // The cursor has already moved on, so the event's position is read at nextEvent - 1
            // and made relative to the block.
            e.deltaFrames = std::int32_t(stream[nextEvent - 1].at - start);
            list.append(e);
        }
        // The pointers lead straight into the full-length vectors, so each block continues where
        // the last one stopped. The names printed on a mismatch follow this order.
        const ControlBuffers buffers{out[0].data() + start, out[1].data() + start, out[2].data() + start,
                                     out[3].data() + start, out[4].data() + start, out[5].data() + start};
        renderer.renderControls(list, 0, list.size(), n, buffers, settings);
        start += std::size_t(n);
    }
    return out;
}

// Bytes are compared instead of floats, because NaN differs from itself and -0 equals 0 under ==.
TEST(ControlsMatchReference, EveryBufferGetsTheSameBitsInEveryBlockPattern)
{
    // The table runs from 0.05 at entry 0 to about 1.027 at entry 127 with no two entries alike,
    // so reading a wrong entry changes the result.
    std::array<float, 128> curve{};
    for (int k = 0; k < 128; ++k)
        curve[std::size_t(k)] = 0.05f + float(k) / 130.0f;
    const std::vector<TimedEvent> stream = eventStream();
    const char* names[kBuffers] = {"notePitch", "gate", "velocity", "velocityCurve", "modWheel", "pitchBend"};

    for (const VelocitySettings settings : {VelocitySettings{0.0f, 0, curve.data()},
                                            VelocitySettings{1.0f, 1, curve.data()},
                                            VelocitySettings{1.0f, 2, curve.data()}}) {
        for (const auto& pattern : kBlockPatterns) {
            // New renderers for each pattern, so both begin from the same state and nothing
            // carries over from the previous run.
            ControlRenderer fast;
            reference::ReferenceControlRenderer plain;
            const Buffers actual = render(fast, stream, pattern, settings);
            const Buffers expected = render(plain, stream, pattern, settings);
            const std::string where = "trigger " + std::to_string(settings.triggerMode) + ", curve " +
                                      std::to_string(settings.curveMode) + ", first block " +
                                      std::to_string(pattern[0]);
            for (int b = 0; b < kBuffers; ++b)
                ASSERT_EQ(std::memcmp(actual[std::size_t(b)].data(), expected[std::size_t(b)].data(),
                                      kLength * sizeof(float)),
                          0)
                    << names[b] << ", " << where;
            // The state left after the last sample is compared as well, since a difference here
            // would be heard only in a following block.
            EXPECT_EQ(std::memcmp(&fast.modWheelState, &plain.modWheelState, sizeof(float)), 0) << where;
            EXPECT_EQ(fast.idleCounter, plain.idleCounter) << where;
        }
    }
}

} // namespace
