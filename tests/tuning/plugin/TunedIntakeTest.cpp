// Notes under a Scala tuning as the MIDI intake takes them: a key the map
// leaves out is neither played nor held, and a key held while the tuning
// changes under it still lets go.

#include "plugin/PluginFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace {

class TunedIntakeTest : public testing::Test {
protected:
    FakeHost host;
    std::unique_ptr<KestuUnderTest> plugin = std::make_unique<KestuUnderTest>(&FakeHost::callback);
    testsupport::TempFolder folder;

    std::string file(const char* name, const std::string& text)
    {
        const std::string path = folder.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void play(int status, int key)
    {
        MidiBlock midi;
        midi.add(0, status, key, status == 0x90 ? 100 : 0);
        plugin->processEvents(midi.list());
        std::vector<float> left(64), right(64);
        float* outputs[2] = {left.data(), right.data()};
        plugin->processReplacing(nullptr, outputs, 64);
    }
};

} // namespace

TEST_F(TunedIntakeTest, UnmappedKeysPlayNothingAndHeldKeysLetGoWhateverTheTuningBecomes)
{
    // Every other key from middle C plays, a whole tone apart (the map's
    // octave is degree 1); key 61 is left out.
    ASSERT_EQ(plugin->synth().loadTuningFile(file("tones.scl", "whole tones\n6\n200.0\n400.0\n600.0\n800.0\n1000.0\n2/1\n")),
              "");
    ASSERT_EQ(plugin->synth().loadTuningFile(file("gaps.kbm", "2\n0\n127\n60\n60\n261.6255653\n1\n0\nx\n")), "");
    EXPECT_EQ(plugin->synth().tuningName(), "whole tones");

    play(0x90, 60);
    EXPECT_NEAR(plugin->controls.pitchTarget, 1200.0 * std::log2(261.6255653 / 8.175), 1e-3);
    play(0x90, 61);
    EXPECT_EQ(plugin->synth().heldKeys().top, 60) << "a key left out is not held";
    play(0x90, 62);
    EXPECT_NEAR(plugin->controls.pitchTarget - 1200.0 * std::log2(261.6255653 / 8.175), 200.0, 1e-3);

    // The tuning changes while 62 is held: it still lets go, back to 60.
    plugin->synth().resetTuning();
    play(0x80, 62);
    EXPECT_EQ(plugin->synth().heldKeys().top, 60);
    EXPECT_EQ(plugin->controls.pitchTarget, 6000.0f);
    play(0x80, 60);
    EXPECT_EQ(plugin->synth().heldKeys().top, 0);
    EXPECT_EQ(plugin->controls.gateLevel, 0.0f);
}

TEST_F(TunedIntakeTest, AFileThatIsNoTuningIsRefusedWithItsReason)
{
    EXPECT_EQ(plugin->synth().loadTuningFile(file("notes.txt", "x\n1\n2/1\n")),
              "notes.txt is neither a Scala scale (.scl) nor a keyboard map (.kbm)");
    EXPECT_EQ(plugin->synth().loadTuningFile(folder.file("missing.scl")), "missing.scl could not be read");
    EXPECT_EQ(plugin->synth().loadTuningFile(file("short.SCL", "short\n3\n100.0\n")), "line 2: the scale has 1 of its 3 notes");
    EXPECT_EQ(plugin->synth().tuningChoice(), EditablePlugin::TuningChoice::kEqual);
    EXPECT_EQ(plugin->synth().loadTuningFile(""), "") << "a cancelled dialog";
}
