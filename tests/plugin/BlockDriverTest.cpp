// Control buffers at exact sample offsets, chunking and idle counting.

#include "PluginFixture.h"

#include <cmath>

using namespace vst;

TEST_F(PluginTest, ConstructionLeavesTheVoiceIdle)
{
    const ControlRenderer& state = plugin->synth().controlState();
    EXPECT_EQ(state.idleCounter, 1320795);
    EXPECT_EQ(state.idleCounting, 0);
    EXPECT_EQ(state.gateLevel, 0.0f);
    EXPECT_EQ(plugin->synth().engineBlockSize(), 256);
    EXPECT_EQ(plugin->synth().engineSampleRate(), 44100.0f);
    EXPECT_EQ(plugin->getProgram(), 0);
    EXPECT_FALSE(plugin->synth().isIgnoringEvents());
    EXPECT_TRUE(plugin->synth().heldKeys().top == 0);
    for (int c = 0; c < 128; ++c)
        EXPECT_EQ(plugin->controllerValueFor(c), -1.0f);
    ASSERT_TRUE(buffers().ready());
    EXPECT_EQ(buffers().length(), 256);
}

TEST_F(PluginTest, NoteStartIsWrittenAtItsSample)
{
    MidiBlock midi;
    midi.noteOn(37, 60, 100);
    render(midi, 256);
    for (int i = 0; i < 256; ++i) {
        const float expectedGate = i < 37 ? 0.0f : (i == 37 ? 2.0f : 1.0f);
        ASSERT_EQ(buffers().control.gate[i], expectedGate) << "sample " << i;
    }
    EXPECT_EQ(buffers().control.notePitch[36], 0.0f);
    EXPECT_EQ(buffers().control.notePitch[37], 6000.0f);
    EXPECT_EQ(buffers().control.velocity[36], 0.0f);
    EXPECT_FLOAT_EQ(buffers().control.velocity[37], 100.0f / 127.0f);
    render(16);
    EXPECT_EQ(plugin->queuedEvents().size(), 0u) << "the next block starts with none";
}

// Both notes land on sample 10, and the buffers show key 64 with velocity 50 there. The gate has a
// single start mark: 2 at sample 10 and already 1 at sample 11.
TEST_F(PluginTest, TwoEventsAtOneOffsetTheLaterWins)
{
    MidiBlock midi;
    midi.noteOn(10, 60, 100).noteOn(10, 64, 50);
    render(midi, 64);
    EXPECT_EQ(buffers().control.notePitch[9], 0.0f);
    EXPECT_EQ(buffers().control.notePitch[10], 6400.0f);
    EXPECT_EQ(buffers().control.gate[10], 2.0f);
    EXPECT_EQ(buffers().control.gate[11], 1.0f);
    EXPECT_FLOAT_EQ(buffers().control.velocity[10], 50.0f / 127.0f);
}

// The second block continues from the state the first one left, so the gate is still 1 at sample
// 7. The event for key 0 closes it at sample 8, but pitch stays at 6000 and velocity at 127 / 127;
// its own velocity of 20 is not taken over.
TEST_F(PluginTest, NoteEventWithPitchZeroOnlyClosesTheGate)
{
    MidiBlock start;
    start.noteOn(0, 60, 127);
    render(start, 32);
    MidiBlock keyZero;
    keyZero.noteOn(8, 0, 20);
    render(keyZero, 32);
    EXPECT_EQ(buffers().control.gate[7], 1.0f);
    EXPECT_EQ(buffers().control.gate[8], 0.0f);
    EXPECT_EQ(buffers().control.notePitch[31], 6000.0f);
    EXPECT_EQ(buffers().control.velocity[31], 1.0f);
}

TEST_F(PluginTest, VelocityLatchingByTriggerModeAndCurve)
{
    plugin->velocityCurveTable[64] = 0.25f;
    struct Case {
        float triggerMode;
        int curveMode;
        float velocityAfterLegato; // velocity buffer after the second, legato note
        float curveAfterLegato;
    } cases[] = {
        {0.0f, 0, 1.0f, 0.8f},
        {1.0f, 0, 64.0f / 127.0f, 0.8f},
        {0.0f, 1, 1.0f, 1.0f},
        {1.0f, 1, 64.0f / 127.0f, 64.0f / 127.0f},
        {1.0f, 2, 64.0f / 127.0f, 0.25f},
    };
    for (const auto& c : cases) {
        plugin->synth().reset();
        plugin->engineParams.set(48, c.triggerMode);
        plugin->engineParams.velocityCurveMode = c.curveMode;
        MidiBlock midi;
        midi.noteOn(0, 60, 127).noteOn(20, 62, 64);
        render(midi, 64);
        SCOPED_TRACE(testing::Message() << "trigger " << c.triggerMode << " curve " << c.curveMode);
        EXPECT_FLOAT_EQ(buffers().control.velocity[19], 1.0f);
        EXPECT_FLOAT_EQ(buffers().control.velocity[20], c.velocityAfterLegato);
        EXPECT_FLOAT_EQ(buffers().control.velocityCurve[63], c.curveAfterLegato);
        EXPECT_EQ(buffers().control.gate[20], 2.0f);
    }
}

// Controller 1 jumps to its full value at sample 0, and the smoothed buffer should reach 0.5 about
// 487 samples later. That is sample 231 of the second block, so the smoother has to carry its
// state across a block border.
TEST_F(PluginTest, ModWheelSmootherIsHalfWayNear487Samples)
{
    MidiBlock midi;
    midi.controller(0, 1, 127);
    // Stays -1 if the level is not reached within four blocks, 1024 samples, and then the final
    // check fails.
    int crossing = -1;
    int sample = 0;
    for (int block = 0; block < 4 && crossing < 0; ++block) {
        render(midi, 256);
        // The controller is sent once; the later blocks are empty and depend on the smoother's own
        // state.
        midi = MidiBlock();
        for (int i = 0; i < 256; ++i, ++sample)
            if (crossing < 0 && buffers().control.modWheel[i] >= 0.5f)
                crossing = sample;
    }
    EXPECT_NEAR(crossing, 487, 2);
}

TEST_F(PluginTest, IdleCountStartsAtReleaseAndSkipsFromThePassingBlock)
{
    MidiBlock press;
    press.noteOn(0, 60, 100);
    render(press, 64);
    EXPECT_FALSE(plugin->synth().controlState().isIdle());

    struct Case {
        int threshold;
        bool idleAfterReleaseBlock;
    } cases[] = {{0, true}, {63, true}, {64, false}, {1000, false}};
    for (const auto& c : cases) {
        plugin->controls.idleThreshold = c.threshold;
        MidiBlock again;
        again.noteOn(0, 60, 100);
        render(again, 64);
        MidiBlock release;
        release.noteOff(10, 60);
        render(release, 64);
        EXPECT_EQ(plugin->synth().controlState().idleCounter, 64);
        EXPECT_EQ(plugin->synth().controlState().isIdle(), c.idleAfterReleaseBlock) << "threshold " << c.threshold;
    }
}

TEST_F(PluginTest, AnnouncedBlockSizeReallocatesOnlyOnChange)
{
    const float* before = buffers().control.gate;
    plugin->setBlockSize(256);
    EXPECT_EQ(buffers().control.gate, before);

    plugin->setBlockSize(512);
    EXPECT_EQ(plugin->synth().engineBlockSize(), 512);
    EXPECT_EQ(buffers().length(), 512);
    MidiBlock midi;
    midi.noteOn(500, 67, 90);
    render(midi, 512);
    EXPECT_EQ(buffers().control.gate[499], 0.0f);
    EXPECT_EQ(buffers().control.gate[500], 2.0f);
    EXPECT_EQ(buffers().control.notePitch[511], 6700.0f);
}

TEST_F(PluginTest, LongBlocksAreRenderedInChunks)
{
    // 1000 frames through 256-sample buffers: the last chunk covers 768..999.
    MidiBlock midi;
    // The buffers hold the last chunk after rendering, so frame 900 is found at index 900 - 768 =
    // 132. The release at 1000 is one past the last frame, 999.
    midi.noteOn(300, 60, 100).noteOn(900, 64, 100).noteOff(1000, 64);
    render(midi, 1000);
    EXPECT_EQ(buffers().control.gate[900 - 768 - 1], 1.0f);
    EXPECT_EQ(buffers().control.gate[900 - 768], 2.0f);
    EXPECT_EQ(buffers().control.notePitch[1000 - 768 - 1], 6400.0f);
    // The event at the very end of the block takes effect from the next block.
    render(16);
    // Releasing key 64 returns to key 60, which has been held since frame 300, and the gate marks
    // that as a new start with 2.
    EXPECT_EQ(buffers().control.notePitch[0], 6000.0f);
    EXPECT_EQ(buffers().control.gate[0], 2.0f);
}

TEST_F(PluginTest, OffsetsOutOfOrderAndOutOfRangeStayInTheBlock)
{
    MidiBlock midi;
    midi.noteOn(10, 60, 100).noteOn(5, 62, 100).noteOn(20, 64, 100);
    render(midi, 32);
    const auto& events = plugin->queuedEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].deltaFrames, 10);
    EXPECT_EQ(events[1].deltaFrames, 10);
    EXPECT_EQ(events[2].deltaFrames, 20);
    EXPECT_EQ(buffers().control.notePitch[9], 0.0f);
    EXPECT_EQ(buffers().control.notePitch[10], 6200.0f);
    EXPECT_EQ(buffers().control.notePitch[20], 6400.0f);

    MidiBlock wild;
    wild.noteOn(-50, 60, 100).noteOn(100000, 65, 100);
    render(wild, 32);
    EXPECT_EQ(buffers().control.notePitch[0], 6000.0f);
    EXPECT_EQ(buffers().control.notePitch[31], 6000.0f);
    render(8);
    EXPECT_EQ(buffers().control.notePitch[0], 6500.0f);
}

TEST_F(PluginTest, StrangeBlockSizesAndRatesAreSurvived)
{
    for (VstInt32 size : {0, -5, 1, 100000000})
        plugin->setBlockSize(size);
    EXPECT_LE(plugin->synth().engineBlockSize(), core::Synth::maximumBlockSize);
    for (float rate : {0.0f, -44100.0f, NAN, INFINITY, 1e12f})
        plugin->setSampleRate(rate);
    EXPECT_EQ(plugin->synth().engineSampleRate(), 44100.0f);
    MidiBlock midi;
    midi.noteOn(3, 60, 100);
    render(midi, 0);
    render(midi, 20000);
    float left[4] = {}, right[4] = {};
    float* outputs[2] = {left, right};
    plugin->processReplacing(nullptr, outputs, -7);
}

TEST_F(PluginTest, SteadyMidiNeverReallocatesTheEventList)
{
    // The audio thread must not allocate once blocks look alike: the queued
    // events keep their storage from block to block.
    auto busyBlock = [](int block) {
        MidiBlock midi;
        for (int i = 0; i < 64; ++i)
            midi.noteOn(i * 4, 40 + (i + block) % 40, 100).noteOff(i * 4 + 2, 40 + (i + block) % 40);
        return midi;
    };
    MidiBlock first = busyBlock(0);
    render(first, 256);
    const std::size_t capacity = plugin->queuedEvents().capacity();
    MidiBlock probe = busyBlock(1);
    render(probe, 256);
    const ControlEvent* storage = &plugin->queuedEvents()[0];
    for (int block = 2; block < 50; ++block) {
        MidiBlock midi = busyBlock(block);
        render(midi, 256);
        ASSERT_EQ(&plugin->queuedEvents()[0], storage) << "block " << block;
        ASSERT_EQ(plugin->queuedEvents().capacity(), capacity);
    }
}
