// MIDI learn and the remembered paths as a host sees them: plug-in
// instances created and destroyed over a private $XDG_CONFIG_HOME, MIDI
// blocks through processEvents, parameter changes reported to the host.

#include "midilearn/MidiLearnMap.h"
#include "core/LibraryPaths.h"
#include "vst2/kestu.h"
#include "programs/ParameterTable.h"
#include "settings/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/ConfigHome.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace vst;
using Automation = std::vector<std::pair<int, float>>;

namespace {

const std::string keyPath = "Software\\Vok\\Kestu";

// Scales 0 to 127 onto 0 to 1: 64 gives about 0.504, and 127 rounds to exactly 1.0f, which the
// tests compare directly.
float midiValue(int v)
{
    return static_cast<float>(v * 0.007874015748);
}

std::string storedString(const char* name)
{
    // Starts with a text that no test stores, so a read that leaves it alone is told apart from a
    // stored empty path.
    std::string value = "<unset>";
    readRegistryString(keyPath, name, value);
    return value;
}

} // namespace

class MidiLearnPluginTest : public ::testing::Test {
protected:
    // The plug-in reads the settings while it is constructed and writes them when destroyed, so
    // the folder and the host are declared before it and outlive it.
    ScopedConfigHome home;
    FakeHost host;
    std::unique_ptr<kestu> plugin = std::make_unique<kestu>(&FakeHost::callback);

    // The map is process-wide; its lists come from the fresh store, learning does not.
    void SetUp() override { midiLearnMap.stopLearning(); }

    // Plays one block of MIDI and answers the automation it caused.
    Automation play(MidiBlock midi)
    {
        host.calls.clear();
        plugin->processEvents(midi.list());
        float* nowhere[2] = {nullptr, nullptr};
        plugin->processReplacing(nullptr, nowhere, 16);
        Automation automation;
        for (const auto& call : host.calls)
            if (call.opcode == audioMasterAutomate)
                automation.emplace_back(call.index, call.opt);
        return automation;
    }
    void command(VstInt32 index, float value) { plugin->setParameter(index, value); }
    void learningOnWith(int parameter)
    {
        command(parameters::kMidiLearnMode, 0.25f);
        command(parameters::kMidiLearnSelect, static_cast<float>(parameter));
    }
};

TEST_F(MidiLearnPluginTest, TheBindingMessageMovesItsParameterInTheSameBlock)
{
    learningOnWith(parameters::kCutoff);
    EXPECT_EQ(plugin->getParameter(parameters::kMidiLearnMode), 1.0f);
    EXPECT_EQ(play(MidiBlock().noteOn(0, 60, 100).controller(12, 74, 64)), (Automation{{parameters::kCutoff, midiValue(64)}}));
    EXPECT_EQ(midiLearnMap.parameters(74), std::vector<int>{parameters::kCutoff});

    command(parameters::kMidiLearnSelect, static_cast<float>(parameters::kCutoff));
    EXPECT_EQ(play(MidiBlock().controller(0, 71, 127)), (Automation{{parameters::kCutoff, 1.0f}})) << "the binding moves to 71";
    EXPECT_TRUE(midiLearnMap.parameters(74).empty());
    EXPECT_TRUE(play(MidiBlock().controller(0, 74, 5)).empty());

    command(parameters::kMidiLearnSelect, static_cast<float>(parameters::kOsc3Waveform));
    EXPECT_TRUE(play(MidiBlock().controller(0, 120, 0).controller(1, 123, 0)).empty());
    EXPECT_EQ(midiLearnMap.pendingParameter(), 12) << "channel-mode controllers bind nothing";
    EXPECT_EQ(play(MidiBlock().add(0, 0xB5, 7, 10)), (Automation{{parameters::kOsc3Waveform, midiValue(10)}})) << "any channel binds";
}

TEST_F(MidiLearnPluginTest, OnlyTheLastValueOfAControllerInABlockIsAppliedOnce)
{
    learningOnWith(parameters::kOsc3Waveform);
    play(MidiBlock().controller(0, 7, 1));
    command(parameters::kMidiLearnSelect, static_cast<float>(parameters::kRelease));
    play(MidiBlock().controller(0, 10, 1));
    command(parameters::kMidiLearnMode, 0.0f);

    const Automation automation =
        play(MidiBlock().controller(0, 7, 10).controller(3, 10, 99).controller(5, 7, 20).controller(9, 7, 30));
    EXPECT_EQ(automation, (Automation{{parameters::kOsc3Waveform, midiValue(30)}, {parameters::kRelease, midiValue(99)}})) << "controllers in ascending order";
    EXPECT_TRUE(play(MidiBlock().noteOn(0, 60, 1)).empty()) << "pending values are reset after dispatch";
}

TEST_F(MidiLearnPluginTest, ModeCommandRoundsHalfUpAndActsOnItsValue)
{
    struct Case {
        const char* label;
        bool learningBefore;
        float value;
        float mode;
        bool learningAfter;
        bool cleared;
    };
    const Case cases[] = {
        {"off", true, 0.0f, 0.0f, false, false},
        {"on", false, 0.25f, 1.0f, true, false},
        {"0.125 rounds up to on", false, 0.125f, 1.0f, true, false},
        {"0.124 rounds down to off", true, 0.124f, 0.0f, false, false},
        {"k = 2 leaves learning on", true, 0.6f, 0.0f, true, false},
        {"k = 2 leaves learning off", false, 0.6f, 0.0f, false, false},
        {"k = 3", true, 0.75f, 0.0f, true, false},
        {"reset", true, 1.0f, 0.0f, false, true},
        {"not a number", true, std::nanf(""), 0.0f, true, false},
        {"huge", true, 1e30f, 0.0f, true, false},
    };
    for (const auto& c : cases) {
        midiLearnMap.clearAll();
        learningOnWith(parameters::kOsc1FineTune);
        play(MidiBlock().controller(0, 20, 1));
        command(parameters::kMidiLearnMode, c.learningBefore ? 0.25f : 0.0f);
        command(parameters::kMidiLearnMode, c.value);
        EXPECT_EQ(plugin->getParameter(parameters::kMidiLearnMode), c.mode) << c.label;
        EXPECT_EQ(midiLearnMap.isLearning(), c.learningAfter) << c.label;
        EXPECT_EQ(midiLearnMap.parameters(20).empty(), c.cleared) << c.label;
    }
}

TEST_F(MidiLearnPluginTest, ForgetCommandUnbindsWhileLearning)
{
    learningOnWith(parameters::kCutoff);
    play(MidiBlock().controller(0, 74, 1));
    command(parameters::kMidiLearnForget, 30.9f); // truncated toward zero
    EXPECT_TRUE(midiLearnMap.parameters(74).empty());
}

TEST_F(MidiLearnPluginTest, FreshStoreStartsAtTheLibraryAndRemembersIt)
{
    ASSERT_NE(moduleFileName[0], '\0');
    EXPECT_EQ(plugin->synth().settingsStore().programPath, moduleFileName);
    EXPECT_EQ(plugin->synth().settingsStore().midiLearnPath, moduleFileName);
    EXPECT_EQ(plugin->synth().settingsStore().registryKey, keyPath);
    plugin.reset();
    EXPECT_EQ(storedString("programpath"), moduleFileName);
    EXPECT_EQ(storedString("midilearnpath"), moduleFileName);
}

TEST_F(MidiLearnPluginTest, UnusableStoredPathsFallBackToTheLibrary)
{
    plugin.reset();
    const std::pair<const char*, std::string> stores[] = {
        {"300-character value", "kestu-settings 1\nkey " + keyPath + "\nsz programpath /" + std::string(299, 'p') +
                                    "\nsz midilearnpath /kept.ccm\nend\n"},
        {"truncated store", "kestu-settings 1\nkey " + keyPath + "\nsz programpath /a.fxb\nsz midilearnpath /b.ccm\n"},
        {"binary junk", std::string(4096, '\x01')},
    };
    for (const auto& [label, contents] : stores) {
        home.write(home.settingsFile(), contents);
        plugin = std::make_unique<kestu>(&FakeHost::callback);
        EXPECT_EQ(plugin->synth().settingsStore().programPath, moduleFileName) << label;
        plugin.reset();
        EXPECT_EQ(storedString("programpath"), moduleFileName) << label << ": a valid store again";
    }
    EXPECT_EQ(storedString("midilearnpath"), moduleFileName);
}

TEST_F(MidiLearnPluginTest, MapIsReloadedAtEachConstructionAndSavedAtEachDestruction)
{
    learningOnWith(parameters::kCutoff);
    play(MidiBlock().controller(0, 74, 1));
    plugin.reset();
    midiLearnMap.clearAll();

    plugin = std::make_unique<kestu>(&FakeHost::callback);
    EXPECT_EQ(midiLearnMap.parameters(74), std::vector<int>{30}) << "restored from the store";

    learningOnWith(parameters::kResonance);
    play(MidiBlock().controller(0, 75, 1));
    auto second = std::make_unique<kestu>(&FakeHost::callback);
    EXPECT_TRUE(midiLearnMap.parameters(75).empty()) << "a further instance reloads the stored map over it";
    EXPECT_EQ(second->getParameter(parameters::kOsc1Waveform), plugin->getParameter(parameters::kOsc1Waveform));

    // Both instances drive their own parameters from the one map.
    host.calls.clear();
    MidiBlock block;
    block.controller(0, 74, 127);
    float* nowhere[2] = {nullptr, nullptr};
    second->processEvents(block.list());
    second->processReplacing(nullptr, nowhere, 16);
    plugin->processEvents(block.list());
    plugin->processReplacing(nullptr, nowhere, 16);
    EXPECT_EQ(host.count(audioMasterAutomate), 2);
}

TEST_F(MidiLearnPluginTest, ExportAndImportRememberThePathAndEndLearning)
{
    learningOnWith(parameters::kCutoff);
    play(MidiBlock().controller(0, 74, 1));
    const std::string file = home.path("mine.ccm");

    command(parameters::kMidiLearnMode, 0.25f);
    plugin->synth().exportMidiLearn(file);
    EXPECT_EQ(plugin->synth().settingsStore().midiLearnPath, file);
    EXPECT_EQ(plugin->getParameter(parameters::kMidiLearnMode), 0.0f);
    EXPECT_FALSE(midiLearnMap.isLearning());
    EXPECT_EQ(home.read(file), std::string("MCCMVok1\x4a\x1e\xff", 11));

    midiLearnMap.clearAll();
    learningOnWith(parameters::kOsc1On);
    plugin->synth().importMidiLearn(file);
    EXPECT_EQ(midiLearnMap.parameters(74), std::vector<int>{parameters::kCutoff});
    EXPECT_EQ(midiLearnMap.pendingParameter(), -1) << "a selection never survives an import";

    learningOnWith(parameters::kOsc1On);
    plugin->synth().importMidiLearn(""); // cancelled dialog
    EXPECT_EQ(midiLearnMap.parameters(74), std::vector<int>{parameters::kCutoff});
    EXPECT_FALSE(midiLearnMap.isLearning());
    EXPECT_EQ(plugin->synth().settingsStore().midiLearnPath, "");
    plugin.reset();
    EXPECT_EQ(storedString("midilearnpath"), "");
    plugin = std::make_unique<kestu>(&FakeHost::callback);
    EXPECT_EQ(plugin->synth().settingsStore().midiLearnPath, moduleFileName);
}

TEST_F(MidiLearnPluginTest, InstancesInTwoProcessesLeaveAValidStore)
{
    plugin.reset();
    constexpr int rounds = 15;
    const auto lifetimes = [](const std::string& path) {
        for (int r = 0; r < rounds; ++r) {
            kestu instance(&FakeHost::callback);
            instance.synth().importMidiLearn(path); // no such file: only the path is remembered
        }
    };
    ASSERT_TRUE(runAlongsideChildProcess([&] { lifetimes("/from/child.ccm"); }, [&] { lifetimes("/from/parent.ccm"); }));

    const std::string path = storedString("midilearnpath");
    EXPECT_TRUE(path == "/from/child.ccm" || path == "/from/parent.ccm") << path;
    EXPECT_EQ(storedString("programpath"), moduleFileName);
}
