// MIDI events into control events, the held-key stack and program changes.

#include "PluginFixture.h"

#include <string>

using namespace vst;

namespace {

// Sends MIDI events into the plugin and checks what they turn into: queued control events, held
// keys, controller values and program changes. processEvents fills the queue, and a render then
// carries the events into the control state and the per-sample control buffers, so tests read the
// queue before rendering and the state or buffers after it. Keys and latched velocity carry over
// from one event to the next, which is why loops over several cases start with resetVoice.
struct Expected {
    int status;
    // In hundredths of a semitone: key 60 gives 6000.
    float pitch;
    // 2 starts a note, 1 goes on with the sounding one, 0 closes the gate.
    float gate;
};

} // namespace

class MidiIntakeTest : public PluginTest {
protected:
    // Feeds one MIDI event and returns the control event it queued.
    ControlEvent feed(int status, int data1, int data2)
    {
        MidiBlock midi;
        midi.add(0, status, data1, data2);
        render(midi, 16);
        const auto& events = plugin->queuedEvents();
        ControlEvent none;
        none.deltaFrames = -99;
        return events.empty() ? none : events[events.size() - 1];
    }
};

TEST_F(MidiIntakeTest, HeldKeySequences)
{
    struct Step {
        int status, key, velocity;
        Expected event;
        int idleCounting;
    };
    const std::vector<std::pair<std::string, std::vector<Step>>> sequences = {
        {"chord released from the top",
         {{0x90, 60, 100, {0x90, 6000, 2}, 0},
          {0x90, 64, 100, {0x90, 6400, 2}, 0},
          {0x90, 67, 100, {0x90, 6700, 2}, 0},
          {0x80, 67, 0, {0x80, 6400, 2}, 0},  // the key below sounds again with a note start
          {0x80, 60, 0, {0x80, 6400, 1}, 0},  // a silent key leaves: the sounding key is re-sent
          {0x80, 64, 0, {0x80, 6400, 0}, 1}}}, // the last key closes the gate at its pitch
        {"release of a key that is not held",
         {{0x90, 60, 100, {0x90, 6000, 2}, 0},
          {0x80, 72, 0, {0x80, 6000, 1}, 0},
          {0x80, 60, 0, {0x80, 6000, 0}, 1}}},
        {"note-on with velocity zero is a note-off",
         {{0x90, 60, 100, {0x90, 6000, 2}, 0}, {0x90, 60, 0, {0x90, 6000, 0}, 1}}},
        {"the same key twice keeps its place",
         {{0x90, 60, 100, {0x90, 6000, 2}, 0},
          {0x90, 64, 100, {0x90, 6400, 2}, 0},
          {0x90, 60, 30, {0x90, 6000, 2}, 0},
          {0x80, 64, 0, {0x80, 6000, 2}, 0},
          {0x80, 60, 0, {0x80, 6000, 0}, 1}}},
        {"key 0 never unlinks the chain",
         {{0x90, 60, 100, {0x90, 6000, 2}, 0},
          {0x90, 64, 100, {0x90, 6400, 2}, 0},
          {0x80, 0, 0, {0x80, 6400, 1}, 0},
          {0x90, 0, 100, {0x90, 0, 2}, 0},
          {0x80, 0, 0, {0x80, 6400, 1}, 0},
          {0x80, 64, 0, {0x80, 6000, 2}, 0},
          {0x80, 60, 0, {0x80, 6000, 0}, 1}}},
    };
    for (const auto& [name, steps] : sequences) {
        SCOPED_TRACE(name);
        plugin->synth().reset();
        int stepNumber = 0;
        for (const auto& step : steps) {
            SCOPED_TRACE(stepNumber++);
            const ControlEvent event = feed(step.status, step.key, step.velocity);
            EXPECT_EQ(event.kind, step.event.status == 0x90 ? ControlEvent::Kind::noteOn : ControlEvent::Kind::noteOff);
            EXPECT_EQ(event.pitch, step.event.pitch);
            EXPECT_EQ(gateLevelOf(event.gate), step.event.gate);
            EXPECT_EQ(plugin->synth().controlState().idleCounting, step.idleCounting);
        }
        EXPECT_EQ(plugin->synth().heldKeys().top, 0);
        for (int key = 1; key < 128; ++key)
            EXPECT_FALSE(plugin->synth().heldKeys().isHeld(key)) << key;
    }
}

TEST_F(MidiIntakeTest, ReleaseCarriesTheLatchedVelocity)
{
    // A legato note takes a new velocity only in trigger mode; going back to
    // the key below carries whatever was latched.
    for (float triggerMode : {0.0f, 1.0f}) {
        plugin->synth().reset();
        plugin->engineParams.set(48, triggerMode);
        feed(0x90, 60, 127);
        feed(0x90, 64, 20);
        const ControlEvent back = feed(0x80, 64, 0);
        EXPECT_EQ(back.pitch, 6000.0f);
        EXPECT_EQ(back.velocity, triggerMode > 0.5f ? static_cast<float>(20 * 0.007874015748) : 1.0f);
    }
}

TEST_F(MidiIntakeTest, NoteOnScalesVelocityExactly)
{
    EXPECT_EQ(feed(0x90, 60, 127).velocity, 1.0f);
    EXPECT_EQ(feed(0x9F, 61, 1).velocity, static_cast<float>(0.007874015748)); // any channel
}

TEST_F(MidiIntakeTest, PitchBendValues)
{
    struct Case {
        int value14;
        float bend;
    } cases[] = {{0, -1.0f}, {8191, -0.00012207031f}, {8192, 0.00012208521f}, {16383, 1.0001221f}, {4096, -0.5f}};
    for (const auto& c : cases) {
        const ControlEvent event = feed(0xE0, c.value14 & 0x7F, c.value14 >> 7);
        EXPECT_EQ(event.kind, ControlEvent::Kind::bend);
        EXPECT_NEAR(event.bend, c.bend, 2e-8) << c.value14;
        EXPECT_NE(event.bend, 0.0f);
        EXPECT_EQ(buffers().control.pitchBend[15], event.bend);
    }
}

TEST_F(MidiIntakeTest, ControllersReachTheWheelAndTheLearnValues)
{
    MidiBlock midi;
    midi.controller(40, 1, 127).controller(3, 7, 64).controller(5, 10, 10).controller(6, 10, 99);
    render(midi, 64);
    ASSERT_EQ(plugin->queuedEvents().size(), 1u);
    const ControlEvent wheel = plugin->queuedEvents()[0];
    EXPECT_EQ(wheel.kind, ControlEvent::Kind::wheel);
    EXPECT_EQ(wheel.deltaFrames, 40);
    EXPECT_EQ(wheel.wheel, 1.0f);
    // Handed to MIDI learn after the last event, then cleared for the next block.
    for (const int controller : {1, 7, 10})
        EXPECT_EQ(plugin->controllerValueFor(controller), -1.0f) << controller;
    EXPECT_EQ(plugin->synth().controlState().modWheelTarget, 1.0f);
    EXPECT_LT(buffers().control.modWheel[39], 1e-6f);
    EXPECT_GT(buffers().control.modWheel[40], 0.0f);
}

TEST_F(MidiIntakeTest, AllNotesOffClosesTheGateForTheWholeBlock)
{
    for (int controller : {123, 120}) {
        SCOPED_TRACE(controller);
        plugin->synth().reset();
        feed(0x90, 60, 100);
        MidiBlock midi;
        midi.controller(200, controller, 0).noteOn(220, 62, 100);
        render(midi, 256);
        EXPECT_EQ(buffers().control.gate[0], 0.0f);
        EXPECT_EQ(buffers().control.gate[219], 0.0f);
        EXPECT_EQ(buffers().control.gate[220], 2.0f);
        EXPECT_EQ(buffers().control.notePitch[255], 6200.0f);
        EXPECT_EQ(plugin->synth().heldKeys().top, 62);
    }
}

TEST_F(MidiIntakeTest, UnusedKindsAndDataBytesAreSkipped)
{
    MidiBlock midi;
    midi.add(0, 0xA0, 60, 100).add(0, 0xD0, 60, 0).add(0, 0xF8, 0, 0).add(0, 0x40, 60, 100);
    render(midi, 64);
    EXPECT_EQ(plugin->queuedEvents().size(), 0u);
    EXPECT_EQ(plugin->synth().heldKeys().top, 0);
}

TEST_F(MidiIntakeTest, EventsAreIgnoredBetweenStopAndStart)
{
    plugin->stopProcess();
    MidiBlock midi;
    midi.noteOn(0, 60, 100).controller(0, 7, 100);
    render(midi, 64);
    EXPECT_EQ(plugin->queuedEvents().size(), 0u);
    EXPECT_EQ(plugin->controllerValueFor(7), -1.0f);
    plugin->startProcess();
    render(midi, 64);
    EXPECT_EQ(plugin->queuedEvents().size(), 1u);
}

TEST_F(MidiIntakeTest, ProgramChangesApplyAtOnceOrAtTheNextIdleCall)
{
    // No idle calls from the host: changes apply at once; 100 is out of range.
    host.needIdleAnswer = 0;
    plugin->resume();
    feed(0xC0, 5, 0);
    EXPECT_EQ(plugin->getProgram(), 5);
    feed(0xC0, 100, 0);
    EXPECT_EQ(plugin->getProgram(), 63);

    // With idle calls, only the last change before the idle call applies there.
    host.needIdleAnswer = 1;
    plugin->resume();
    EXPECT_TRUE(plugin->synth().defersProgramChanges());
    MidiBlock midi;
    midi.programChange(0, 3).programChange(4, 9);
    render(midi, 64);
    EXPECT_EQ(plugin->getProgram(), 63);
    host.calls.clear();
    EXPECT_EQ(plugin->fxIdle(), 1);
    EXPECT_EQ(plugin->getProgram(), 9);
    EXPECT_EQ(host.count(audioMasterUpdateDisplay), 1);
    plugin->fxIdle();
    EXPECT_EQ(host.count(audioMasterUpdateDisplay), 1) << "nothing pending on the second idle call";
}

TEST_F(MidiIntakeTest, PreviousAndNextProgramStopAtTheEnds)
{
    EXPECT_EQ(plugin->synth().selectPreviousProgram(), 0);
    EXPECT_EQ(plugin->synth().selectNextProgram(), 1);
    plugin->synth().selectProgramNumber(63);
    EXPECT_EQ(plugin->synth().selectNextProgram(), 63);
    EXPECT_EQ(plugin->synth().selectPreviousProgram(), 62);
}

TEST_F(MidiIntakeTest, StopProcessResetsTheVoice)
{
    feed(0x90, 60, 100);
    plugin->stopProcess();
    EXPECT_EQ(plugin->synth().heldKeys().top, 0);
    EXPECT_EQ(plugin->synth().controlState().gateLevel, 0.0f);
    EXPECT_EQ(plugin->synth().controlState().pitchTarget, 0.0f);
    EXPECT_EQ(plugin->synth().controlState().idleCounter, 1320795);
    EXPECT_EQ(plugin->synth().controlState().idleCounting, 0);
}
