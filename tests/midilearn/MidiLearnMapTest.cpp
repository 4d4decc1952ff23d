// The map on its own: the learning protocol, dispatch, the stored value and
// .ccm files, in a private $XDG_CONFIG_HOME.

#include "midilearn/MidiLearnMap.h"
#include "platform/UserSettings.h"
#include "support/ConfigHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using Bytes = std::vector<unsigned char>;

namespace {

const std::string keyPath = "Software\\Vok\\Kestu";
// The first character sits in the highest byte. The files below carry the same four characters
// after the magic "MCCM", and import accepts a file only when they match.
constexpr std::int32_t vok1 = 'V' << 24 | 'o' << 16 | 'k' << 8 | '1';

// Stands in for the plug-in in dispatchController, which needs just this one method from it. The
// calls are kept in order because the order is part of what is tested.
struct RecordingPlugin {
    std::vector<std::pair<int, float>> calls;
    void setParameterAutomated(int index, float value) { calls.emplace_back(index, value); }
};

// header: the eight bytes of magic and id.
Bytes withHeader(const std::string& header, const Bytes& map)
{
    Bytes file(header.begin(), header.end());
    for (const unsigned char byte : map)
        file.push_back(byte);
    return file;
}

} // namespace

class MidiLearnMapTest : public ::testing::Test {
protected:
    // Declared before the map so that the private settings folder exists first and is removed
    // last.
    ScopedConfigHome home;
    std::unique_ptr<MidiLearnMap> map = std::make_unique<MidiLearnMap>(keyPath);

    void SetUp() override { map->setPluginId(vok1); }

    // A failed ASSERT leaves only this helper, not the test that called it, so loadStored would
    // still go on to load.
    void store(const Bytes& bytes)
    {
        const auto key = platform::SettingsKey::create(keyPath);
        ASSERT_TRUE(key);
        ASSERT_TRUE(key->writeValue("MidiAutomation", platform::ValueType::binary, bytes.data(), bytes.size()));
    }
    void loadStored(const Bytes& bytes)
    {
        store(bytes);
        map->loadFromRegistry();
    }
    Bytes stored() const
    {
        const auto key = platform::SettingsKey::open(keyPath);
        const auto value = key ? key->readValue("MidiAutomation") : std::nullopt;
        // The single byte 0xEE marks a missing key or value, so that case cannot pass for a stored
        // empty map.
        return value ? value->data : Bytes{0xEE};
    }
    // Binds only while learning is on; otherwise the selection is dropped and the controller finds
    // nothing pending.
    void learn(int parameter, int controller)
    {
        map->selectParameter(parameter);
        map->learnController(controller);
    }
};

TEST_F(MidiLearnMapTest, LearningBindsMovesAndWaitsForALearnableController)
{
    map->startLearning();
    learn(parameters::kCutoff, 74);
    EXPECT_EQ(map->parameters(74), std::vector<int>{parameters::kCutoff});
    EXPECT_EQ(map->pendingParameter(), -1);
    EXPECT_TRUE(map->isLearning()) << "learning stays on for the next binding";

    map->selectParameter(parameters::kCutoff);
    for (const int high : {120, 127})
        map->learnController(high);
    EXPECT_EQ(map->pendingParameter(), 30) << "controllers 120 and above bind nothing";
    map->learnController(71);
    EXPECT_TRUE(map->parameters(74).empty());
    EXPECT_EQ(map->parameters(71), std::vector<int>{parameters::kCutoff});

    learn(parameters::kOsc3Waveform, 71);
    EXPECT_EQ(map->parameters(71), (std::vector<int>{30, 12})) << "one controller drives several parameters";

    map->stopLearning();
    map->selectParameter(parameters::kOsc1On);
    EXPECT_EQ(map->pendingParameter(), -1) << "a selection while learning is off is dropped";
    map->startLearning();
    map->learnController(9);
    EXPECT_TRUE(map->parameters(9).empty()) << "switching on again needs a new selection";
    map->selectParameter(68);
    EXPECT_EQ(map->pendingParameter(), -1) << "only host parameters can be learned";
}

TEST_F(MidiLearnMapTest, ForgetRemovesEveryOccurrenceOnlyWhileLearning)
{
    loadStored({5, 3, 3, 7, 0xFF, 6, 3, 0xFF});
    map->forgetParameter(parameters::kOsc1FineTune);
    EXPECT_EQ(map->parameters(5), (std::vector<int>{3, 3, 7})) << "learning is off";
    map->startLearning();
    map->forgetParameter(parameters::kOsc1FineTune);
    EXPECT_EQ(map->parameters(5), std::vector<int>{7});
    EXPECT_TRUE(map->parameters(6).empty());
    map->clearAll();
    EXPECT_TRUE(map->mapBytes().empty());
}

TEST_F(MidiLearnMapTest, DispatchAppliesHostParametersInListOrder)
{
    loadStored({7, 45, 3, 68, 200, 45, 0xFF, 200, 1, 0xFF});
    RecordingPlugin plugin;
    map->dispatchController(plugin, 7, 0.5f);
    // Entries that are not host parameters stay stored but are never applied:
    // stored data must not issue editor commands from the audio thread.
    EXPECT_EQ(plugin.calls, (std::vector<std::pair<int, float>>{{parameters::kVolume, 0.5f}, {parameters::kOsc1FineTune, 0.5f}, {parameters::kVolume, 0.5f}}));
    plugin.calls.clear();
    for (const int c : {120, 127, 6, -1})
        map->dispatchController(plugin, c, 1.0f);
    EXPECT_TRUE(plugin.calls.empty());
    EXPECT_EQ(map->parameters(120), std::vector<int>{1});
}

TEST_F(MidiLearnMapTest, StoredValueIsTheEncodedMap)
{
    map->startLearning();
    learn(parameters::kCutoff, 74);
    learn(parameters::kResonance, 74);
    learn(parameters::kVolume, 7);
    const Bytes expected{7, 45, 0xFF, 74, 30, 31, 0xFF};
    EXPECT_EQ(map->mapBytes(), expected);
    map->saveToRegistry();
    EXPECT_EQ(stored(), expected);

    loadStored({200, 9, 0xFF, 5, 3, 0xFF});
    EXPECT_EQ(map->parameters(120), std::vector<int>{9});
    map->saveToRegistry();
    EXPECT_EQ(stored(), (Bytes{5, 3, 0xFF})) << "list 120 is never written back";
}

TEST_F(MidiLearnMapTest, LoadingReplacesTheMapAndCreatesTheKey)
{
    map->startLearning();
    learn(parameters::kOsc1Pulsewidth, 1);
    map->loadFromRegistry();
    EXPECT_TRUE(map->mapBytes().empty()) << "no stored value: empty map";
    EXPECT_TRUE(platform::SettingsKey::open(keyPath)) << "the key exists afterwards";
    loadStored({5, 3, 0xFF});
    EXPECT_EQ(map->mapBytes(), (Bytes{5, 3, 0xFF}));
}

TEST_F(MidiLearnMapTest, ExportWritesHeaderAndMapAtomically)
{
    const std::string file = home.path("layout.ccm");
    EXPECT_TRUE(map->exportFile(file));
    EXPECT_EQ(home.read(file), "MCCMVok1") << "an empty map is an 8-byte file";

    loadStored({7, 45, 0xFF, 74, 30, 31, 0xFF});
    EXPECT_TRUE(map->exportFile(file));
    const Bytes expected = withHeader("MCCMVok1", {7, 45, 0xFF, 74, 30, 31, 0xFF});
    EXPECT_EQ(home.read(file), std::string(expected.begin(), expected.end()));

    EXPECT_FALSE(map->exportFile(""));
    EXPECT_FALSE(map->exportFile(home.path("no/such/folder/x.ccm")));
    // A target that cannot be replaced stays as it was, with no debris beside it.
    std::filesystem::create_directories(home.path("taken.ccm/inside"));
    // The target is a folder with something in it, which a file cannot replace, so the export
    // fails at its last step, after the new contents may already have been written elsewhere.
    EXPECT_FALSE(map->exportFile(home.path("taken.ccm")));
    EXPECT_TRUE(std::filesystem::exists(home.path("taken.ccm/inside")));
    // Looks through the folder that holds the target, where a temporary file left by the failed
    // export would show up by its ".tmp-" name part.
    for (const auto& entry : std::filesystem::directory_iterator(home.path("")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos);
}

TEST_F(MidiLearnMapTest, ImportReplacesTheMapOnlyFromAMatchingFile)
{
    const Bytes current{9, 1, 0xFF};
    struct Case {
        const char* label;
        Bytes contents;
        bool replaces;
        Bytes after;
    };
    // A refused file must leave the map alone, while a matching header replaces it even if the map
    // part is empty or, like 5, 3, too short to hold an entry. The NUL row gives its length of 8
    // because a plain literal would end after "MC". The oversized row is one byte over the limit.
    const std::vector<Case> cases = {
        {"valid file", withHeader("MCCMVok1", {5, 3, 0xFF}), true, {5, 3, 0xFF}},
        {"empty map clears", withHeader("MCCMVok1", {}), true, {}},
        {"too short a map is empty", withHeader("MCCMVok1", {5, 3}), true, {}},
        {"other plug-in id", withHeader("MCCMVok2", {5, 3, 0xFF}), false, current},
        {"wrong magic", withHeader("MCCXVok1", {5, 3, 0xFF}), false, current},
        {"magic cut by a NUL", withHeader(std::string("MC\0MVok1", 8), {5, 3, 0xFF}), false, current},
        {"shorter than the header", Bytes{'M', 'C', 'C', 'M', 'V', 'o', 'k'}, false, current},
        {"oversized", withHeader("MCCMVok1", Bytes(midilearn::maximumMapBytes + 1, 3)), false, current},
    };
    const std::string file = home.path("in.ccm");
    for (const auto& c : cases) {
        // Reloaded for each row, since an accepted import in the row before has replaced the map.
        loadStored(current);
        home.write(file, c.contents);
        EXPECT_EQ(map->importFile(file), c.replaces) << c.label;
        EXPECT_EQ(map->mapBytes(), c.after) << c.label;
    }
    loadStored(current);
    // An empty path, a missing file and a folder all have to fail without touching the map.
    for (const std::string& path : {std::string(), home.path("missing.ccm"), home.path("")})
        EXPECT_FALSE(map->importFile(path)) << path;
    EXPECT_EQ(map->mapBytes(), current);
}
