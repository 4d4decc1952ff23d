// The synth as an MTS-ESP client, with the tests' stand-in library playing
// the master: it registers while it lives, takes a note's pitch from the
// master at note-on (and while the note is held, when asked to), leaves out
// the notes the master filters, and with no master, no library or a broken
// one plays as it does without a tuning.

#include "plugin/PluginFixture.h"
#include "support/EnvironmentVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>

namespace {

// The stand-in's controls, through the very library the plug-in loaded.
class StandIn {
public:
    StandIn() : library(dlopen(MTS_STANDIN_PATH, RTLD_NOW | RTLD_LOCAL))
    {
        EXPECT_NE(library, nullptr) << dlerror();
    }
    ~StandIn()
    {
        if (library != nullptr) {
            call<void (*)(bool)>("standin_set_master")(true);
            for (int note = 0; note < 128; ++note) {
                call<void (*)(int, double)>("standin_set_frequency")(note, 440.0 * std::pow(2.0, (note - 69) / 12.0));
                call<void (*)(int, bool)>("standin_set_filtered")(note, false);
            }
            dlclose(library);
        }
    }
    void master(bool present) { call<void (*)(bool)>("standin_set_master")(present); }
    void frequency(int note, double hz) { call<void (*)(int, double)>("standin_set_frequency")(note, hz); }
    void filter(int note) { call<void (*)(int, bool)>("standin_set_filtered")(note, true); }
    void scaleName(const char* name) { call<void (*)(const char*)>("standin_set_scale_name")(name); }
    int clients() { return call<int (*)()>("standin_clients")(); }

private:
    template <class F>
    F call(const char* name)
    {
        return reinterpret_cast<F>(dlsym(library, name));
    }
    void* library;
};

float centsOf(double hz) { return float(1200.0 * std::log2(hz / 8.175)); }

class MtsEspTest : public testing::Test {
protected:
    ScopedEnvironmentVariable chosen{"KESTU_MTS_LIBRARY", MTS_STANDIN_PATH};
    StandIn standIn;
    FakeHost host;
    std::unique_ptr<KestuUnderTest> plugin = std::make_unique<KestuUnderTest>(&FakeHost::callback);

    void play(std::initializer_list<std::array<int, 3>> messages)
    {
        MidiBlock midi;
        for (const auto& m : messages)
            midi.add(0, m[0], m[1], m[2]);
        plugin->processEvents(midi.list());
        block();
    }
    void block()
    {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        plugin->processReplacing(nullptr, outputs, 256);
    }
};

} // namespace

TEST_F(MtsEspTest, RegistersWhileItLivesAndNamesTheMastersScale)
{
    EXPECT_EQ(standIn.clients(), 1);
    EXPECT_EQ(plugin->synth().tuningName(), "12-TET");
    plugin->synth().followMtsEsp(false);
    standIn.scaleName("Bohlen-Pierce");
    EXPECT_EQ(plugin->synth().tuningName(), "MTS-ESP: Bohlen-Pierce");
    standIn.master(false);
    EXPECT_EQ(plugin->synth().tuningName(), "MTS-ESP: no master");
    plugin.reset();
    EXPECT_EQ(standIn.clients(), 0);
}

TEST_F(MtsEspTest, ANoteTakesTheMastersPitchAtNoteOnAndFollowsWhileHeldWhenAsked)
{
    standIn.frequency(69, 432.0);
    plugin->synth().followMtsEsp(false);
    play({{0x90, 69, 100}});
    EXPECT_FLOAT_EQ(plugin->controls.pitchTarget, centsOf(432.0));

    // Held: the master's change waits for the next note-on...
    standIn.frequency(69, 450.0);
    block();
    EXPECT_FLOAT_EQ(plugin->controls.pitchTarget, centsOf(432.0));
    // ...unless held notes follow it.
    plugin->synth().followMtsEsp(true);
    block();
    EXPECT_FLOAT_EQ(plugin->controls.pitchTarget, centsOf(450.0));

    // A release moves back to the key below at the master's pitch for it.
    standIn.frequency(60, 250.0);
    play({{0x90, 60, 100}, {0x90, 72, 100}, {0x80, 72, 0}});
    EXPECT_FLOAT_EQ(plugin->controls.pitchTarget, centsOf(250.0));
}

TEST_F(MtsEspTest, AFilteredNotePlaysNothingAndIsNotHeld)
{
    plugin->synth().followMtsEsp(false);
    standIn.filter(61);
    play({{0x90, 60, 100}});
    play({{0x90, 61, 100}});
    EXPECT_EQ(plugin->synth().heldKeys().top, 60);
    EXPECT_FLOAT_EQ(plugin->controls.pitchTarget, centsOf(440.0 * std::pow(2.0, -9 / 12.0)));
    // Its release changes nothing either: 60 sounds on, not re-sent.
    const auto queuedBefore = plugin->controls.gateLevel;
    play({{0x80, 61, 0}});
    EXPECT_EQ(plugin->synth().heldKeys().top, 60);
    EXPECT_EQ(plugin->controls.gateLevel, queuedBefore);
}

TEST_F(MtsEspTest, WithoutAMasterTheKeysPlayAsWithoutATuning)
{
    standIn.master(false);
    standIn.frequency(64, 300.0);
    standIn.filter(64);
    plugin->synth().followMtsEsp(true);
    play({{0x90, 64, 100}});
    EXPECT_EQ(plugin->controls.pitchTarget, 6400.0f);
    EXPECT_EQ(plugin->synth().heldKeys().top, 64);
}

TEST(MtsEspLibrary, NoLibraryOrABrokenOneChangesNothing)
{
    for (const char* path : {"/nonexistent/libMTS.so", MTS_BROKEN_STANDIN_PATH}) {
        SCOPED_TRACE(path);
        ScopedEnvironmentVariable chosen("KESTU_MTS_LIBRARY", path);
        FakeHost host;
        auto plugin = std::make_unique<KestuUnderTest>(&FakeHost::callback);
        plugin->synth().followMtsEsp(true);
        EXPECT_EQ(plugin->synth().tuningName(), "MTS-ESP: no master");
        MidiBlock midi;
        midi.add(0, 0x90, 67, 100);
        plugin->processEvents(midi.list());
        std::vector<float> left(64), right(64);
        float* outputs[2] = {left.data(), right.data()};
        plugin->processReplacing(nullptr, outputs, 64);
        EXPECT_EQ(plugin->controls.pitchTarget, 6700.0f);
    }
}
