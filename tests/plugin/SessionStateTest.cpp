// What a host saves with its session and gives back: the whole state as one
// chunk, taken back exactly, refused whole when damaged; and the sound as a
// function of that state, however it was reached.

#include "PluginFixture.h"

#include "programs/ParameterTable.h"
#include "programs/StateChunk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace vst;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes chunkOf(kestu& plugin, bool isPreset = false)
{
    void* data = nullptr;
    const VstInt32 size = plugin.getChunk(&data, isPreset);
    const auto* bytes = static_cast<const unsigned char*>(data);
    return Bytes(bytes, bytes + size);
}

bool takeChunk(kestu& plugin, Bytes bytes, bool isPreset = false)
{
    return plugin.setChunk(bytes.data(), static_cast<VstInt32>(bytes.size()), isPreset) == 1;
}

std::string programName(kestu& plugin, int index)
{
    char name[kVstMaxProgNameLen + 1] = {};
    plugin.getProgramNameIndexed(0, index, name);
    return name;
}

void rename(kestu& plugin, const char* name)
{
    std::string text = name;
    plugin.setProgramName(text.data());
}

// The session a user leaves: program 34 edited and current, program 5
// edited and renamed.
void editSession(kestu& plugin)
{
    plugin.setProgram(5);
    plugin.setParameter(parameters::kCutoff, 0.25f);
    plugin.setParameter(parameters::kOscLfoWaveform, 0.02f);
    rename(plugin, "Night Bass");
    plugin.setProgram(34);
    plugin.setParameter(parameters::kCutoff, 0.8f);
    plugin.setParameter(parameters::kResonance, 0.6f);
    plugin.setParameter(parameters::kOsc2On, 1.0f);
    plugin.setParameter(parameters::kVolume, 0.5f);
}

// A few notes over the keyboard after `idleBlocks` silent blocks, as a host
// plays a session from its start.
std::vector<float> playNotes(kestu& plugin, int idleBlocks)
{
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    for (int b = 0; b < idleBlocks; ++b)
        plugin.processReplacing(nullptr, outputs, 256);
    std::vector<float> heard;
    for (int key : {24, 45, 60, 77, 96}) {
        for (int b = 0; b < 40; ++b) {
            MidiBlock midi;
            if (b == 0)
                midi.noteOn(13, key, 100);
            if (b == 24)
                midi.noteOff(200, key);
            plugin.processEvents(midi.list());
            plugin.processReplacing(nullptr, outputs, 256);
            heard.insert(heard.end(), left.begin(), left.end());
        }
    }
    return heard;
}

class SessionStateTest : public PluginTest {};

} // namespace

TEST_F(SessionStateTest, TheWholeStateComesBackInANewInstance)
{
    editSession(*plugin);
    const Bytes saved = chunkOf(*plugin);

    FakeHost otherHost;
    KestuUnderTest reopened(&FakeHost::callback);
    ASSERT_TRUE(takeChunk(reopened, saved));
    EXPECT_EQ(chunkOf(reopened), saved);
    EXPECT_EQ(reopened.getProgram(), 34);
    EXPECT_EQ(programName(reopened, 5), "Night Bass");
    for (int i = 0; i < kestu::programCount; ++i)
        EXPECT_EQ(programName(reopened, i), programName(*plugin, i)) << i;
    for (int p = 0; p < kestu::parameterCount; ++p)
        EXPECT_EQ(reopened.getParameter(p), plugin->getParameter(p)) << p;
    reopened.setProgram(5);
    EXPECT_EQ(reopened.getParameter(parameters::kCutoff), 0.25f);
    EXPECT_EQ(reopened.getParameter(parameters::kOscLfoWaveform), 0.02f);
    reopened.setProgram(34);

    // The host's view: the flag that makes it ask, the opcodes it asks with.
    EXPECT_NE(reopened.getAeffect()->flags & effFlagsProgramChunks, 0);
    void* data = nullptr;
    const auto size = hostDispatch(effGetChunk, 0, 0, &data);
    EXPECT_EQ(Bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size), saved);

    EXPECT_EQ(playNotes(reopened, 1), playNotes(*plugin, 1));
}

// Qtractor saves a VST 2.x plug-in's values as six-digit text beside its
// chunk and, reopening the session, sets them after the chunk.
TEST_F(SessionStateTest, AHostsSixDigitCopyOfTheValuesSetAfterTheChunkLeavesItExact)
{
    editSession(*plugin);
    // Values no six-digit text holds.
    plugin->setParameter(parameters::kCutoff, 0.8000000715f);
    plugin->setParameter(parameters::kResonance, 0.123456789f);
    plugin->setParameter(parameters::kVolume, 0.33333334f);
    const Bytes saved = chunkOf(*plugin);
    float asText[kestu::parameterCount];
    for (int p = 0; p < kestu::parameterCount; ++p) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", plugin->getParameter(p));
        asText[p] = std::strtof(text, nullptr);
    }
    ASSERT_NE(asText[parameters::kCutoff], plugin->getParameter(parameters::kCutoff));

    struct Case {
        const char* what;
        int edited;          // a parameter the host sets to something else, or -1
        bool playsFirst;     // a block runs between the chunk and the sets
    };
    for (const Case& c : {Case{"the echo of every value", -1, false}, Case{"one real edit among them", 31, false},
                          Case{"the same sets after audio ran", -1, true}}) {
        SCOPED_TRACE(c.what);
        FakeHost otherHost;
        KestuUnderTest reopened(&FakeHost::callback);
        AEffect* effect = reopened.getAeffect();
        Bytes chunk = saved;
        ASSERT_EQ(effect->dispatcher(effect, effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data(), 0.0f), 1);
        if (c.playsFirst) {
            std::vector<float> l(64), r(64);
            float* outputs[2] = {l.data(), r.data()};
            reopened.processReplacing(nullptr, outputs, 64);
        }
        for (int p = 0; p < kestu::parameterCount; ++p)
            effect->setParameter(effect, p, p == c.edited ? 0.5f : asText[p]);

        if (c.edited < 0 && !c.playsFirst) {
            EXPECT_EQ(chunkOf(reopened), saved);
            EXPECT_EQ(playNotes(reopened, 1), playNotes(*plugin, 1));
        } else if (c.edited >= 0) {
            EXPECT_EQ(reopened.getParameter(c.edited), 0.5f);
            EXPECT_EQ(reopened.getParameter(parameters::kCutoff), plugin->getParameter(parameters::kCutoff));
        } else {
            // Once audio ran, a set is an edit like any other.
            EXPECT_EQ(reopened.getParameter(parameters::kCutoff), asText[parameters::kCutoff]);
        }
    }
}

TEST_F(SessionStateTest, AProgramChunkReplacesTheCurrentProgramOnly)
{
    editSession(*plugin);
    const Bytes program = chunkOf(*plugin, true);

    FakeHost otherHost;
    KestuUnderTest other(&FakeHost::callback);
    other.setProgram(2);
    const std::string untouched = programName(other, 34);
    ASSERT_TRUE(takeChunk(other, program, true));
    EXPECT_EQ(other.getProgram(), 2);
    EXPECT_EQ(programName(other, 2), programName(*plugin, 34));
    EXPECT_EQ(programName(other, 34), untouched);
    for (int p = 0; p < kestu::parameterCount; ++p)
        EXPECT_EQ(other.getParameter(p), plugin->getParameter(p)) << p;
    // Not the kind asked for: refused.
    EXPECT_FALSE(takeChunk(other, program, false));
    EXPECT_FALSE(takeChunk(other, chunkOf(*plugin), true));
}

TEST_F(SessionStateTest, ADamagedOrForeignChunkChangesNothing)
{
    editSession(*plugin);
    const Bytes good = chunkOf(*plugin);
    plugin->setProgram(7);
    const Bytes before = chunkOf(*plugin);

    const auto patched = [&](std::size_t offset, std::initializer_list<unsigned char> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
        return b;
    };
    const std::size_t bank = statechunk::headerSize;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"magic", patched(0, {'K', 's', 'S', 'u'})},
        {"version 0", patched(4, {0, 0, 0, 0})},
        {"a later version", patched(4, {0, 0, 0, 2})},
        {"one program's kind", patched(8, {0, 0, 0, 1})},
        {"current program 64", patched(12, {0, 0, 0, 64})},
        {"current program -1", patched(12, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"image longer than the chunk", patched(16, {0, 0, 0x7F, 0})},
        {"negative image size", patched(16, {0x80, 0, 0, 0})},
        {"another plug-in's bank", patched(bank + 16, {'V', 'o', 'k', '2'})},
        {"63 programs", patched(bank + 24, {0, 0, 0, 63})},
        {"a program with 61 values", patched(bank + 156 + 24, {0, 0, 0, 61})},
        {"a program with 63 values", patched(bank + 156 + 24, {0, 0, 0, 63})},
        {"nothing", {}},
    };
    // Cut short anywhere: in the header, in the bank header, inside a record.
    for (std::size_t length = 1; length < good.size(); length += length < 400 ? 1 : 331)
        cases.push_back({"cut short", Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length))});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << " (" << c.bytes.size() << " bytes)");
        EXPECT_FALSE(takeChunk(*plugin, c.bytes));
        EXPECT_EQ(plugin->getProgram(), 7);
        EXPECT_EQ(chunkOf(*plugin), before);
    }
    EXPECT_EQ(plugin->setChunk(nullptr, 100, false), 0);
    ASSERT_TRUE(takeChunk(*plugin, good));
    EXPECT_EQ(plugin->getProgram(), 34);
}

TEST_F(SessionStateTest, TheSameValuesSoundTheSameHoweverTheyWereReached)
{
    // The reference: program 34, then the edits, as a user makes them.
    const auto programThenEdits = [](kestu& p) { editSession(p); };
    FakeHost referenceHost;
    KestuUnderTest reference(&FakeHost::callback);
    editSession(reference);
    const Bytes state = chunkOf(reference);
    float values[kestu::parameterCount];
    for (int i = 0; i < kestu::parameterCount; ++i)
        values[i] = reference.getParameter(i);

    const std::function<void(kestu&)> paths[] = {
        programThenEdits,
        // A host that restores values only, one parameter after another.
        [&](kestu& p) {
            for (int i = 0; i < kestu::parameterCount; ++i)
                p.setParameter(i, values[i]);
        },
        [&](kestu& p) { ASSERT_TRUE(takeChunk(p, state)); },
    };
    std::vector<float> expected;
    for (int idle : {1, 2, 3, 7}) {
        for (std::size_t path = 0; path < std::size(paths); ++path) {
            SCOPED_TRACE(testing::Message() << "path " << path << ", " << idle << " idle blocks");
            FakeHost pathHost;
            KestuUnderTest instance(&FakeHost::callback);
            // Another sound first, stopped as a host stops its transport, so
            // each path starts from another sound's state.
            instance.setProgram(12);
            playNotes(instance, 0);
            instance.stopProcess();
            instance.startProcess();
            paths[path](instance);
            const std::vector<float> heard = playNotes(instance, idle);
            if (expected.empty())
                expected = heard;
            EXPECT_EQ(heard, expected);
        }
    }
}
