#include "EventSchedule.h"
#include "MidiBytes.h"
#include "MidiFile.h"

#include <gtest/gtest.h>

#include <string>

using namespace midibytes;
using render::EventSchedule;
using render::MidiFileError;
using render::parseMidiFile;

namespace {

// Format 1: tempo map in track 0 (120 bpm, then 60 bpm from beat 2), notes in
// track 1 at beats 0, 1, 2 and 3 at 480 ticks per quarter.
Bytes tempoChangeFile()
{
    // Times in each track are deltas from the event before, so the second tempo falls at tick 960
    // and the last note-off at tick 1920.
    return concat({header(1, 2, 480),
                   track(concat({tempo(0, 500000), tempo(960, 1000000)})),
                   track(concat({at(0, {0x90, 60, 100}), at(480, {0x90, 62, 100}), at(480, {0x90, 64, 100}),
                                 at(480, {0x90, 65, 100}), at(480, {0x80, 65, 0})}))});
}

} // namespace

// The bytes 60, 0 after the sysex and text events have no status of their own and must still be
// read as 0x91, so running status has to survive both.
TEST(MidiFile, RunningStatusSysexAndMetaEvents)
{
    // Running status across a note-on pair and a bend pair, with sysex, a text
    // meta event and an unknown chunk in between, all of which are skipped.
    const Bytes events = concat({at(0, {0x91, 60, 100}), at(10, {64, 90}), at(0, {0xF0, 0x03, 0x7E, 0x01, 0xF7}),
                                 at(0, {0xFF, 0x01, 0x02, 'h', 'i'}), at(5, {60, 0}), at(5, {0xE1, 0x00, 0x40}),
                                 at(1, {0x7F, 0x7F}), at(0, {0xC1, 7}), at(1, {8})});
    // Four letters, a length of 2 and two bytes; the header's track count leaves this chunk out.
    Bytes unknown = {'X', 'y', 'z', 'w', 0, 0, 0, 2, 0xAA, 0xBB};
    const auto file = parseMidiFile(concat({header(0, 1, 96), unknown, track(events)}));

    ASSERT_EQ(file.tracks.size(), 1u);
    const auto& m = file.tracks[0].messages;
    struct Expected {
        std::uint64_t tick;
        std::uint8_t b0, b1, b2, size;
    };
    // Ticks are running sums of the deltas: 10 + 5 gives 15. A note-on with velocity 0 stays a
    // note-on.
    const Expected expected[] = {{0, 0x91, 60, 100, 3},  {10, 0x91, 64, 90, 3},  {15, 0x91, 60, 0, 3},
                                 {20, 0xE1, 0, 0x40, 3}, {21, 0xE1, 0x7F, 0x7F, 3}, {21, 0xC1, 7, 0, 2},
                                 {22, 0xC1, 8, 0, 2}};
    ASSERT_EQ(m.size(), std::size(expected));
    for (std::size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].tick, expected[i].tick);
        EXPECT_EQ(m[i].size, expected[i].size);
        EXPECT_EQ(m[i].bytes[0], expected[i].b0);
        EXPECT_EQ(m[i].bytes[1], expected[i].b1);
        if (expected[i].size == 3) {
            EXPECT_EQ(m[i].bytes[2], expected[i].b2);
        }
    }
}

TEST(MidiFile, TempoChangeInTrackZeroTimesEveryTrack)
{
    const auto file = parseMidiFile(tempoChangeFile());
    // 44100 Hz: beats 0 and 1 at 0.5 s each, then 1 s per beat.
    const EventSchedule schedule(file, 44100.0);
    // Tick 1440 is one beat past the tempo change: 1 s for the first two beats plus 1 s gives
    // 88200. The fifth message is the note-off at beat 4.
    const std::int64_t expected[] = {0, 22050, 44100, 88200, 132300};
    ASSERT_EQ(schedule.messages().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(schedule.messages()[i].frame, expected[i]) << "event " << i;
    EXPECT_EQ(schedule.endFrame(), 132300);
}

TEST(MidiFile, TracksMergeInTimeOrderAndEndAtTheLatestEndOfTrack)
{
    // The second track brings its own end-of-track, 400 ticks after its last note-off, so none is
    // added.
    const Bytes file = concat({header(1, 2, 100), track(concat({at(50, {0x90, 70, 1}), at(150, {0x80, 70, 0})})),
                               track(concat({at(0, {0x90, 60, 1}), at(50, {0x90, 61, 1}), at(10, {0x80, 61, 0}),
                                             at(400, {0xFF, 0x2F, 0x00})}),
                                     false)});
    const EventSchedule schedule(parseMidiFile(file), 1000.0); // 120 bpm, 100 tpq: 5 frames per tick
    std::vector<std::pair<std::int64_t, int>> got;
    for (const auto& m : schedule.messages())
        got.emplace_back(m.frame, m.bytes[1]);
    // Both tracks have an event at tick 50, frame 250; the one from the earlier track comes first.
    const std::vector<std::pair<std::int64_t, int>> expected = {{0, 60}, {250, 70}, {250, 61}, {300, 61}, {1000, 70}};
    EXPECT_EQ(got, expected);
    // 0 + 50 + 10 + 400 = 460 ticks, or 2300 frames, later than the first track's end at 1000.
    EXPECT_EQ(schedule.endFrame(), 2300);
}

// Division 0xE728 holds -25 in its high byte and 40 in its low one. The tempo event would alter
// the result if it counted; 1500 ticks are 1.5 s, or 72000 frames.
TEST(MidiFile, SmpteDivisionIgnoresTempo)
{
    // 25 frames per second, 40 ticks per frame: 1000 ticks a second.
    const Bytes file =
        concat({header(0, 1, 0xE728), track(concat({tempo(0, 250000), at(0, {0x90, 60, 1}), at(1500, {0x80, 60, 0})}))});
    const EventSchedule schedule(parseMidiFile(file), 48000.0);
    ASSERT_EQ(schedule.messages().size(), 2u);
    EXPECT_EQ(schedule.messages()[1].frame, 72000);
}

TEST(MidiFile, MalformedFilesAreRefusedWithAReason)
{
    const Bytes okTrack = track(concat({at(0, {0x90, 60, 100}), at(10, {0x80, 60, 0})}));
    Bytes headerCut = header(0, 1, 96);
    headerCut.resize(11);
    Bytes longLength = okTrack;
    longLength[7] += 1; // chunk claims one byte more than the file holds
    struct Case {
        const char* name;
        Bytes data;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "MThd"},
        {"not midi", {'R', 'I', 'F', 'F', 0, 0, 0, 0}, "MThd"},
        {"short header", concat({Bytes{'M', 'T', 'h', 'd'}, be(4, 4), be(0, 4)}), "expected 6"},
        {"header cut", headerCut, "truncated"},
        {"format 2", concat({header(2, 1, 96), okTrack}), "format 2"},
        {"format 0 with two tracks", concat({header(0, 2, 96), okTrack, okTrack}), "declares 2 tracks"},
        {"no tracks", header(1, 0, 96), "no tracks"},
        {"zero division", concat({header(0, 1, 0), okTrack}), "zero ticks"},
        {"bad smpte", concat({header(0, 1, 0xF028), okTrack}), "SMPTE"},
        {"missing track", concat({header(1, 2, 96), okTrack}), "declares 2 tracks, found 1"},
        {"chunk past end", concat({header(0, 1, 96), longLength}), "truncated"},
        {"event cut", concat({header(0, 1, 96), track(at(0, {0x90, 60}), false)}), "truncated"},
        // The byte after the delta time is the next chunk's, or past the data.
        {"delta time ends the chunk", concat({header(1, 2, 96), track({0x00}, false), okTrack}), "truncated"},
        {"delta time ends the file", concat({header(0, 1, 96), track({0x00}, false)}), "truncated"},
        {"data without status", concat({header(0, 1, 96), track(at(0, {60, 100}))}), "without a status"},
        {"five-byte quantity", concat({header(0, 1, 96), track(Bytes{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 1, 1})}),
         "longer than 4"},
        {"status inside message", concat({header(0, 1, 96), track(at(0, {0x90, 60, 0x80}))}), "status byte inside"},
        {"meta past end", concat({header(0, 1, 96), track(at(0, {0xFF, 0x01, 0x7F, 'x'}), false)}), "truncated"},
        {"sysex past end", concat({header(0, 1, 96), track(at(0, {0xF0, 0x20, 1}), false)}), "truncated"},
        {"bad tempo length", concat({header(0, 1, 96), track(at(0, {0xFF, 0x51, 0x02, 1, 2}))}), "tempo"},
        {"zero tempo", concat({header(0, 1, 96), track(at(0, {0xFF, 0x51, 0x03, 0, 0, 0}))}), "tempo"},
        {"system common", concat({header(0, 1, 96), track(at(0, {0xF2, 0, 0}))}), "0xF2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parseMidiFile(c.data);
            ADD_FAILURE() << "accepted";
        } catch (const MidiFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(MidiFile, EveryPrefixOfAValidFileIsReadOrRefusedWithinBounds)
{
    // Run under the address sanitizer this catches any read past the data.
    const Bytes whole = tempoChangeFile();
    // The full length is left out. A prefix that ends exactly after the first track is still
    // refused, because the header promises two.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        // A copy of its own, so a read past the prefix leaves its allocation instead of landing in
        // the rest of the file.
        const Bytes prefix(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        EXPECT_THROW(parseMidiFile(prefix), MidiFileError) << "prefix of " << n << " bytes";
    }
    EXPECT_NO_THROW(parseMidiFile(whole));
}
