// The state a CLAP host saves is the synth's VST 2.x chunk: it comes back
// exactly, and a broken one changes nothing.

#include "ClapTestHost.h"
#include "Vst2Reference.h"
#include "programs/ParameterTable.h"

#include <clap/ext/state.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using claptest::ClapLibrary;
using claptest::EventList;
using claptest::HostedPlugin;
using claptest::Vst2Reference;

namespace {

class ClapStateTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library.ok()) << library.error(); }

    // A program change and a few edits of each kind, by the host and by MIDI.
    static void customise(HostedPlugin& p)
    {
        ASSERT_TRUE(p.activate(44100, 128));
        EventList events;
        events.midi(0, 0xC0, 9, 0);
        p.process(128, &events);
        p.idle();
        events.clear();
        events.parameter(0, parameters::kCutoff, 0.31);
        events.parameter(0, parameters::kDcfLfoWaveform, 2.0);
        events.parameter(0, parameters::kOsc3Transpose, -5.0);
        events.parameter(0, parameters::kNoiseOn, 1.0);
        p.process(128, &events);
        p.deactivate();
    }

    static std::vector<float> play(HostedPlugin& p)
    {
        EXPECT_TRUE(p.activate(48000, 500));
        std::vector<float> out;
        for (int block = 0; block < 40; ++block) {
            EventList events;
            if (block % 10 == 0)
                events.midi(17, 0x90, static_cast<std::uint8_t>(40 + block), 99);
            if (block % 10 == 6)
                events.midi(250, 0x80, static_cast<std::uint8_t>(40 + block - 6), 0);
            p.process(500, &events);
            out.insert(out.end(), p.left.begin(), p.left.begin() + 500);
        }
        p.deactivate();
        return out;
    }

    ClapLibrary library{claptest::builtLibrary(KESTU_CLAP_LIBRARY)};
};

} // namespace

TEST_F(ClapStateTest, TheSavedStateIsTheVst2Chunk)
{
    HostedPlugin p(library);
    Vst2Reference vst2(claptest::builtLibrary(KESTU_VST2_LIBRARY));
    ASSERT_TRUE(vst2.ok());
    const std::vector<unsigned char> state = p.save();
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state, vst2.chunk());
}

TEST_F(ClapStateTest, AReloadedStateSoundsBitIdentical)
{
    HostedPlugin original(library);
    customise(original);
    const std::vector<unsigned char> state = original.save();
    ASSERT_FALSE(state.empty());
    const std::vector<float> expected = play(original);

    HostedPlugin restored(library);
    const int rescansBefore = restored.rescans;
    ASSERT_TRUE(restored.load(state));
    EXPECT_GT(restored.rescans, rescansBefore) << "the host must read the loaded values";
    for (clap_id i = 0; i < 62; ++i)
        EXPECT_EQ(restored.value(i), original.value(i)) << "parameter " << i;
    EXPECT_EQ(restored.save(), state);
    EXPECT_EQ(play(restored), expected);
}

TEST_F(ClapStateTest, ABrokenStateIsRefusedWithNothingChanged)
{
    HostedPlugin source(library);
    customise(source);
    const std::vector<unsigned char> good = source.save();
    ASSERT_GT(good.size(), 16u);

    std::vector<unsigned char> flipped = good;
    for (std::size_t i = 0; i < 8; ++i)
        flipped[i] ^= 0x5a;
    const std::vector<std::pair<std::string, std::vector<unsigned char>>> broken{
        {"empty", {}},
        {"one byte", {good[0]}},
        {"cut in half", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)}},
        {"cut by one byte", {good.begin(), good.end() - 1}},
        {"a spoiled header", flipped},
        {"text", std::vector<unsigned char>(200, 'x')},
        {"17 MB of zeros", std::vector<unsigned char>(17u << 20, 0)},
    };
    HostedPlugin p(library);
    const std::vector<unsigned char> before = p.save();
    for (const auto& [name, bytes] : broken) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(p.load(bytes));
        EXPECT_EQ(p.save(), before);
    }
    // It sounds as an instance that was never given them.
    HostedPlugin untouched(library);
    EXPECT_EQ(play(p), play(untouched));
}

// A host's stream that takes less than the whole state makes the save fail:
// the host must not keep a part of it as the plug-in's state.
TEST_F(ClapStateTest, ASaveTheStreamCannotTakeIsReportedAsFailed)
{
    struct Stream {
        const char* name;
        int failingCall; // the write that answers `answer` instead
        std::int64_t answer;
        int calls = 0;
    };
    Stream streams[] = {
        {"an error at once", 0, -1},
        {"an error half-way", 3, -1},
        {"nothing taken half-way", 3, 0},
        {"more claimed than given", 3, std::numeric_limits<std::int64_t>::max()},
    };
    HostedPlugin p(library);
    const auto* state = p.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    for (Stream& s : streams) {
        SCOPED_TRACE(s.name);
        clap_ostream_t out{};
        out.ctx = &s;
        // Takes at most 100 bytes a call.
        out.write = [](const clap_ostream_t* o, const void*, std::uint64_t size) -> std::int64_t {
            auto& s = *static_cast<Stream*>(o->ctx);
            if (s.calls++ == s.failingCall)
                return s.answer;
            return static_cast<std::int64_t>(size < 100 ? size : 100);
        };
        EXPECT_FALSE(state->save(p.plugin, &out));
    }
}
