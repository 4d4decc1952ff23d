// Kestu.lv2 in a lilv host of our own: the renders against the VST 2.x
// library, every preset, the state a host saves and what a broken one does.

#include "Lv2TestHost.h"

#include "lv2/ParameterMapping.h"
#include "midilearn/MapBytes.h"
#include "platform/UserSettings.h"
#include "programs/BankFile.h"
#include "programs/ChunkLayout.h"
#include "programs/ParameterTable.h"

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/midi/midi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace lv2test;

namespace {

BankFile factoryBank()
{
    std::ifstream input(KESTU_FACTORY_BANK, std::ios::binary);
    const std::string image{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
    BankFile bank(fourCharacters("Vok1"), 64, parameters::count, "");
    EXPECT_TRUE(bank.loadFromMemory(image.data(), image.size()));
    return bank;
}

// The control port the LV2 bundle gives parameter `index`, counted as
// kestu-render counts them.
int controlOf(int index) { return int(lv2port::portOf(index) - lv2port::firstParameter); }

std::vector<std::uint8_t> stateChunk(render::Lv2Host& plugin)
{
    DirectState state(plugin);
    std::string type;
    auto chunk = state.save(lv2port::chunkKey, &type);
    EXPECT_TRUE(chunk.has_value());
    EXPECT_EQ(type, LV2_ATOM__Chunk);
    return chunk.value_or(std::vector<std::uint8_t>{});
}

// A few changes a user makes after choosing a sound.
void tweak(render::PluginHost& plugin, bool lv2)
{
    const std::pair<int, float> edits[] = {{parameters::kCutoff, 0.31f}, {parameters::kResonance, 0.62f}, {parameters::kOsc1Transpose, 0.75f}, {parameters::kOscLfoWaveform, 0.03f}, {parameters::kVelocityDepth, 0.9f}};
    for (auto [index, value] : edits)
        plugin.setParameter(lv2 ? controlOf(index) : index, value);
}

// A preset with a few edits, played into the synth: what a session saves.
std::vector<std::uint8_t> editState(render::Lv2Host& plugin, int preset)
{
    plugin.setProgram(preset);
    tweak(plugin, true);
    renderBlocks(plugin, {}, 512, 512);
    return stateChunk(plugin);
}

void expectSameSound(render::PluginHost& a, render::PluginHost& b, const Midi& midi, int frames, int block)
{
    const Difference d = compare(renderBlocks(a, midi, frames, block), renderBlocks(b, midi, frames, block));
    EXPECT_GT(d.peak, 1e-4f) << "the notes must sound";
    EXPECT_EQ(d.count, 0u) << "first at frame " << d.first << ", largest " << d.largest;
}

} // namespace

TEST(Lv2Presets, EachIsItsFactoryProgramByNameValuesAndSound)
{
    BankFile bank = factoryBank();
    auto lv2 = openLv2();
    auto vst2 = openVst2();
    ASSERT_EQ(lv2->numPrograms(), 64);
    const Midi note = {{0, {0x90, 48, 100}, 3}, {6000, {0x80, 48, 0}, 3}};
    for (int p = 0; p < 64; ++p) {
        SCOPED_TRACE(testing::Message() << "preset " << p << " " << bank.program(p).getName());
        EXPECT_EQ(lv2->presetName(p), bank.program(p).getName());
        lv2->setProgram(p);
        vst2->setProgram(p);
        for (int i = 0; i < parameters::count; ++i) {
            if (lv2port::hasPort(i)) {
                EXPECT_EQ(lv2->controlValue(controlOf(i)), bank.program(p).value(i)) << parameters::nameOf(i);
            }
        }
        expectSameSound(*lv2, *vst2, note, 9000, 512);
    }
}

TEST(Lv2Presets, AHostThatOnlySetsPortsStillGetsEveryValue)
{
    // Ports alone, as a host that ignores a preset's state applies it: the
    // values reach the running synth as a VST 2.x host's automation would.
    BankFile bank = factoryBank();
    auto lv2 = openLv2();
    auto vst2 = openVst2();
    lv2->start();
    vst2->start();
    for (int i = 0; i < parameters::count; ++i)
        if (lv2port::hasPort(i)) {
            lv2->setParameter(controlOf(i), bank.program(40).value(i));
            vst2->setParameter(i, bank.program(40).value(i));
        }
    expectSameSound(*lv2, *vst2, wideMidi(44100, 0.6), 26460, 256);
}

TEST(Lv2State, ComesBackBitIdenticalThroughAHostsTurtle)
{
    auto first = openLv2();
    first->setProgram(9);
    tweak(*first, true);
    renderBlocks(*first, wideMidi(44100, 0.3), 13230, 512);
    const std::string saved = first->saveState();
    const auto chunk = stateChunk(*first);
    ASSERT_FALSE(chunk.empty());

    auto second = openLv2();
    ASSERT_TRUE(second->restoreState(saved));
    renderBlocks(*second, {}, 512, 512);
    EXPECT_EQ(stateChunk(*second), chunk);
    EXPECT_EQ(second->saveState(), saved);
}

TEST(Lv2State, IsTheVst2ChunkBothWays)
{
    auto lv2 = openLv2();
    const auto fromLv2 = editState(*lv2, 12);

    auto vst2 = openVst2();
    vst2->loadStateBytes(fromLv2);
    EXPECT_EQ(vst2->saveStateBytes(), fromLv2);

    // And back: a VST 2.x session's chunk plays the same in LV2.
    vst2->setProgram(33);
    tweak(*vst2, false);
    const std::vector<std::uint8_t> fromVst2 = vst2->saveStateBytes();
    auto restored = openLv2();
    DirectState state(*restored);
    EXPECT_EQ(state.restore(lv2port::chunkKey, LV2_ATOM__Chunk, fromVst2), LV2_STATE_SUCCESS);
    EXPECT_EQ(stateChunk(*restored), fromVst2);
    expectSameSound(*restored, *vst2, wideMidi(44100, 0.6), 26460, 512);
}

TEST(Lv2State, ABrokenOrMissingStateChangesNothing)
{
    auto lv2 = openLv2();
    const auto before = editState(*lv2, 5);
    ASSERT_GT(before.size(), 64u);

    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(before.begin(), before.begin() + long(n)); };
    auto flipped = [&](std::size_t at) {
        auto bytes = before;
        bytes[at] ^= 0x5a;
        return bytes;
    };
    struct Case {
        const char* what;
        const char* key;
        const char* type;
        std::optional<std::vector<std::uint8_t>> value;
    };
    const Case cases[] = {
        {"no state at all", lv2port::chunkKey, LV2_ATOM__Chunk, std::nullopt},
        {"the chunk as a string", lv2port::chunkKey, LV2_ATOM__String, before},
        {"an empty chunk", lv2port::chunkKey, LV2_ATOM__Chunk, std::vector<std::uint8_t>{}},
        {"the header only", lv2port::chunkKey, LV2_ATOM__Chunk, cut(20)},
        {"cut short by one byte", lv2port::chunkKey, LV2_ATOM__Chunk, cut(before.size() - 1)},
        {"a wrong magic", lv2port::chunkKey, LV2_ATOM__Chunk, flipped(0)},
        {"a wrong version", lv2port::chunkKey, LV2_ATOM__Chunk, flipped(7)},
        {"a wrong image size", lv2port::chunkKey, LV2_ATOM__Chunk, flipped(19)},
        {"another plug-in's bank", lv2port::chunkKey, LV2_ATOM__Chunk, flipped(20 + 16)},
        {"a whole state given as one program", lv2port::programKey, LV2_ATOM__Chunk, before},
        {"random bytes", lv2port::chunkKey, LV2_ATOM__Chunk, std::vector<std::uint8_t>(before.size(), 0xa7)},
    };
    DirectState state(*lv2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(state.restore(c.key, c.type, c.value), LV2_STATE_SUCCESS);
        renderBlocks(*lv2, {}, 512, 512);
        EXPECT_EQ(stateChunk(*lv2), before);
    }

    // Through a host's Turtle: a chunk that lilv reads but the synth refuses.
    std::string saved = lv2->saveState();
    const auto digits = saved.find("S3NT"); // the chunk's magic, in base64
    ASSERT_NE(digits, std::string::npos);
    saved[digits] = 'T';
    EXPECT_TRUE(lv2->restoreState(saved));
    renderBlocks(*lv2, {}, 512, 512);
    EXPECT_EQ(stateChunk(*lv2), before);
    EXPECT_FALSE(lv2->restoreState("this is not Turtle"));
}

TEST(Lv2Ports, AnOutputIsWrittenOnlyWhileTheHostHasItConnected)
{
    // Buffers of the test's own, 1 and 2, connected (0 for none) for a block
    // with a note in it; then the host connects one side anew and leaves the
    // other as it was.
    struct Case {
        const char* what;
        int first[2];
        std::uint32_t side;
        int then;
    };
    const Case cases[] = {
        {"the left alone, then moved", {1, 0}, 0, 2},
        {"the right alone, then moved", {0, 1}, 1, 2},
        {"the left alone, then taken away", {1, 0}, 0, 0},
        {"both, then the right taken away", {1, 2}, 1, 0},
    };
    constexpr float untouched = 12345.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto lv2 = openLv2();
        std::vector<float> buffers[3] = {{}, std::vector<float>(512), std::vector<float>(512)};
        int connected[2] = {c.first[0], c.first[1]};
        auto connect = [&](std::uint32_t side, int buffer) {
            connected[side] = buffer;
            lv2->connectPort(lv2port::audioLeft + side, buffer == 0 ? nullptr : buffers[std::size_t(buffer)].data());
        };
        lv2->start();
        connect(0, c.first[0]);
        connect(1, c.first[1]);
        render::VstEventList events(1);
        const std::uint8_t note[] = {0x90, 48, 100};
        events.add(0, note, 3);
        lv2->processEvents(events.list());
        lv2->process(512);
        for (auto& buffer : buffers)
            std::fill(buffer.begin(), buffer.end(), untouched);
        connect(c.side, c.then);
        lv2->process(512);
        for (int b = 1; b <= 2; ++b) {
            const auto& buffer = buffers[std::size_t(b)];
            const bool isConnected = connected[0] == b || connected[1] == b;
            EXPECT_EQ(std::count(buffer.begin(), buffer.end(), untouched), isConnected ? 0 : 512) << "buffer " << b;
        }
    }
}

TEST(Lv2Midi, NothingPastTheSequencesSizeIsPlayed)
{
    // A note-on written whole into a buffer of exactly `bytes`; the
    // sequence's size says how much of it the host vouches for.
    struct Case {
        const char* what;
        std::uint32_t size;
        std::size_t bytes;
        bool sounds;
    };
    constexpr std::uint32_t body = sizeof(LV2_Atom_Sequence_Body);
    constexpr std::uint32_t header = sizeof(LV2_Atom_Event);
    constexpr std::size_t whole = sizeof(LV2_Atom_Sequence) + header + 8;
    const Case cases[] = {
        {"the whole note", body + header + 3, whole, true},
        {"the note's data cut short", body + header + 1, whole, false},
        {"the note's header cut short", body + header / 2, whole, false},
        {"a size short of the sequence's own header", 0, sizeof(LV2_Atom), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto lv2 = openLv2();
        std::vector<std::uint64_t> buffer(c.bytes / sizeof(std::uint64_t));
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer.data());
        sequence->atom.size = c.size;
        sequence->atom.type = lv2->map(LV2_ATOM__Sequence);
        if (c.bytes == whole) {
            auto* event = reinterpret_cast<LV2_Atom_Event*>(sequence + 1);
            event->time.frames = 0;
            event->body.size = 3;
            event->body.type = lv2->map(LV2_MIDI__MidiEvent);
            const std::uint8_t note[] = {0x90, 48, 100};
            std::memcpy(event + 1, note, sizeof note);
        }
        lv2->connectPort(lv2port::midiIn, buffer.data());
        lv2->start();
        float peak = 0.0f;
        for (int block = 0; block < 8; ++block) {
            lv2->process(512);
            for (int n = 0; n < 512; ++n)
                peak = std::max(peak, std::fabs(lv2->output(0)[n]));
        }
        EXPECT_EQ(peak > 1e-4f, c.sounds) << "peak " << peak;
    }
}

TEST(Lv2MidiLearn, ALearnedControllerPlaysAsInVst2)
{
    // Both libraries read the user's learned controllers when an instance is
    // made: a store of this test's own binds controller 74 to the cutoff and
    // 71 to the resonance.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "kestu-lv2-learn";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    const char* previous = std::getenv("XDG_CONFIG_HOME");
    const std::string kept = previous != nullptr ? previous : "";
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    midilearn::ControllerLists lists;
    lists[74] = {30};
    lists[71] = {31};
    const auto bytes = midilearn::encodeMapBytes(lists);
    auto key = platform::SettingsKey::create("Software\\Vok\\Kestu");
    ASSERT_TRUE(key.has_value());
    ASSERT_TRUE(key->writeValue("MidiAutomation", platform::ValueType::binary, bytes.data(), bytes.size()));

    Midi midi = wideMidi(44100, 1.0);
    Midi sweeps = midi;
    for (int i = 0; i < 40; ++i) {
        sweeps.push_back({i * 1100 + 17, {0xb0, 74, std::uint8_t(i * 3)}, 3});
        sweeps.push_back({i * 1100 + 530, {0xb0, 71, std::uint8_t(127 - i * 3)}, 3});
    }
    {
        auto lv2 = openLv2();
        auto vst2 = openVst2();
        expectSameSound(*lv2, *vst2, sweeps, 44100, 256);
        // And the controllers did move the filter.
        auto plain = openLv2();
        auto swept = openLv2();
        EXPECT_GT(compare(renderBlocks(*plain, midi, 44100, 256), renderBlocks(*swept, sweeps, 44100, 256)).count,
                  1000u);
    }
    if (previous != nullptr)
        setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(home);
}
